#include <gtest/gtest.h>

#include "model/Calendar.h"
#include "model/Support.h"
#include "support/TestHome.h"

namespace tolvane::model {
namespace {

namespace cal = calendar;
using testsupport::local;
using testsupport::utc;

long long value(const std::string& timestamp) { return std::stoll(timestamp); }

// Time-of-day stamps must be local clock times, in zones with odd offsets and on
// the days daylight saving starts and ends.
TEST(Calendar, TimeOfDayStampsFollowTheLocalZone) {
    struct Case {
        const char* zone;
        const char* day;
        const char* time;
        long long expected;
    };
    const Case cases[] = {
        {"Asia/Shanghai", "2014-05-01 12:00", "7:00", utc(2014, 4, 30, 23, 0)},
        {"Asia/Shanghai", "2014-05-01 00:00", "23:59", utc(2014, 5, 1, 15, 59)},
        {"Asia/Kolkata", "2026-05-04 12:00", "7:00", utc(2026, 5, 4, 1, 30)},
        {"Asia/Kolkata", "2026-05-04 12:00", "23:30", utc(2026, 5, 4, 18, 0)},
        // Europe/Berlin moves from +1 to +2 at 2:00 on 29 March 2026 and back on 25 October.
        {"Europe/Berlin", "2026-03-28 12:00", "7:00", utc(2026, 3, 28, 6, 0)},
        {"Europe/Berlin", "2026-03-29 12:00", "7:00", utc(2026, 3, 29, 5, 0)},
        {"Europe/Berlin", "2026-03-29 12:00", "23:59", utc(2026, 3, 29, 21, 59)},
        {"Europe/Berlin", "2026-10-25 12:00", "7:00", utc(2026, 10, 25, 6, 0)},
        {"America/New_York", "2026-03-08 12:00", "7:30", utc(2026, 3, 8, 11, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day + " " + c.time);
        testsupport::ZoneScope zone(c.zone);
        EXPECT_EQ(value(cal::stampAt(c.time, local(c.day))), c.expected);
    }
}

TEST(Calendar, FullTextsReadLenientlyAndUnreadableTextsGiveZero) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const std::string expected = std::to_string(utc(2014, 4, 30, 23, 30));
    EXPECT_EQ(cal::stampOfFullText("2014年05月01 07:30"), expected);
    EXPECT_EQ(cal::stampOfFullText("2014年05月01 7:30"), expected);
    EXPECT_EQ(cal::stampOfFullText("2014年05月01  7:30"), expected);
    for (const char* bad : {"", "2014年05月01", "2014年13月01 7:30", "2014年02月30 7:30", "2014年05月01 24:00",
                            "2014年05月01 7:30x", "2014-05-01 7:30"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(cal::stampOfFullText(bad), "0");
    }
    EXPECT_EQ(cal::fullTextOfStamp(expected), "2014年05月01 07:30");
}

TEST(Calendar, SlotEdgeTimes) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    struct Case {
        const char* at;
        const char* shown;
    };
    for (const Case& c :
         {Case{"2014-05-01 07:00", "7:00"}, Case{"2014-05-01 10:30", "10:30"}, Case{"2014-05-01 23:59", "24:00"},
          Case{"2014-05-01 00:15", "0:15"}, Case{"2014-05-01 20:00", "20:00"}}) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(cal::edgeTextOfStamp(testsupport::stamp(c.at)), c.shown);
    }
}

TEST(Calendar, TimestampsToMomentsDropTheSeconds) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const Moment moment = local("2014-05-01 07:30");
    const auto back = cal::momentOf(std::to_string(moment.time_since_epoch().count() + 59));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, moment);
}

TEST(Calendar, WeekRunsMondayToSundayWhateverDayItIsAskedFor) {
    for (const char* zone : {"Asia/Shanghai", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        testsupport::ZoneScope scope(zone);
        // 23 to 29 March 2026: Berlin changes its clocks on the Sunday.
        const Period monday = cal::weekDaySpans(local("2026-03-23 08:00"));
        ASSERT_EQ(monday.size(), 7u);
        for (const char* day : {"2026-03-25 00:00", "2026-03-29 23:59", "2026-03-29 12:00"})
            EXPECT_EQ(cal::weekDaySpans(local(day)), monday) << day;
        for (int i = 0; i < 7; ++i) {
            const std::string date = "2026-03-" + std::to_string(23 + i);
            EXPECT_EQ(monday[i].start, testsupport::stamp(date + " 07:00"));
            EXPECT_EQ(monday[i].end, testsupport::stamp(date + " 23:59"));
        }
    }
}

TEST(Calendar, MonthListsEveryDayOfItsMonth) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    struct Case {
        const char* first;
        const char* middle;
        const char* last;
        std::size_t days;
    };
    for (const Case& c : {Case{"2016-02-01 07:00", "2016-02-15 12:00", "2016-02-29 23:59", 29},
                          Case{"2100-02-01 07:00", "2100-02-14 12:00", "2100-02-28 23:59", 28},
                          Case{"2000-02-01 07:00", "2000-02-15 12:00", "2000-02-29 23:59", 29},
                          Case{"2026-12-01 00:00", "2026-12-13 12:00", "2026-12-31 23:59", 31},
                          Case{"2026-04-01 00:00", "2026-04-13 12:00", "2026-04-30 23:59", 30}}) {
        SCOPED_TRACE(c.middle);
        const Period month = cal::monthDaySpans(local(c.middle));
        ASSERT_EQ(month.size(), c.days);
        EXPECT_EQ(cal::monthDaySpans(local(c.first)), month);
        EXPECT_EQ(cal::monthDaySpans(local(c.last)), month);
        EXPECT_EQ(month.front().start, testsupport::stamp(std::string(c.first).substr(0, 10) + " 07:00"));
        EXPECT_EQ(month.back().end, testsupport::stamp(std::string(c.last).substr(0, 10) + " 23:59"));
    }
}

TEST(Calendar, RelativeDayNames) {
    testsupport::ZoneScope zone("Europe/Berlin");
    // Sunday 29 March 2026 has only 23 hours: the day after must still be "明天".
    const Moment now = local("2026-03-28 22:00");  // a Saturday
    struct Case {
        const char* iso;
        const char* expected;
    };
    for (const Case& c :
         {Case{"2026-03-28", "今天,周六"}, Case{"2026-03-29", "明天,周日"}, Case{"2026-03-30", "明天,周一"},
          Case{"2026-03-31", "(周二)"}, Case{"2026-03-27", "(周五)"}}) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(cal::relativeDayText(c.iso, now), c.expected);
    }
    EXPECT_EQ(cal::weekdayName(0), "");
    EXPECT_EQ(cal::weekdayName(8), "");
}

TEST(Calendar, PickerListsOfTheCurrentYear) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const Moment now = local("2026-12-13 09:00");
    EXPECT_EQ(cal::monthOfYear(0, now), local("2026-01-01 07:00"));
    EXPECT_EQ(cal::monthOfYear(11, now), local("2026-12-01 07:00"));
    EXPECT_FALSE(cal::monthOfYear(12, now));
    EXPECT_FALSE(cal::monthOfYear(-1, now));

    const auto weeks = cal::weekStartsOfYear(now);
    ASSERT_EQ(weeks.size(), 52u);
    EXPECT_EQ(weeks.front(), local("2026-01-01 00:00"));
    for (std::size_t i = 1; i < weeks.size(); ++i) EXPECT_EQ((weeks[i] - weeks[i - 1]).count(), 604800);

    EXPECT_EQ(cal::weekName(0, local("2014-04-30 12:00")), "04.28-05.04");
    EXPECT_EQ(cal::monthNamesOfYear().size(), 12u);
    EXPECT_EQ(cal::monthNamesOfYear().back(), "十二月");
}

TEST(Calendar, SubstringsCountCharactersNotBytes) {
    EXPECT_EQ(cal::charactersBetween(5, 10, "2014年05月01 07:30"), "05月01");
    EXPECT_EQ(cal::charactersBetween(11, std::string::npos, "2014年05月01 07:30"), "07:30");
    EXPECT_EQ(cal::charactersBetween(3, 2, "abc"), "");
    EXPECT_EQ(cal::charactersBetween(10, 20, "abc"), "");
}

}  // namespace
}  // namespace tolvane::model
