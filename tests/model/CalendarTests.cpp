/*
 * Checks the calendar helpers against hand-computed values, each case under a ZoneScope that sets
 * the local time zone for its scope. Minutes of the day are turned into instants, dates are parsed
 * and formatted with a text pattern, and week and month day spans, picker lists of months and
 * weeks and relative day names are compared with expected values built by the utc, local and date
 * helpers. Many cases sit on daylight-saving changes, zones with offsets that are not whole hours,
 * and years before 1970, where day arithmetic differs from counting hours.
 */
#include <gtest/gtest.h>

#include "model/Calendar.h"
#include "model/SlotEdge.h"
#include "model/Support.h"
#include "support/TestHome.h"

namespace tolvane::model {
namespace {

namespace cal = calendar;
using testsupport::local;
using testsupport::utc;

using testsupport::date;

// Clock times are local: zones with odd offsets, the days daylight saving
// starts and ends, and clock times the zone shows twice or never.
TEST(Calendar, ClockTimesNameTheFirstInstantTheClockShowsThem) {
    // One case: a zone, a local day, a clock text and the UTC instant expected.
    struct Case {
        const char* zone;
        Date day;
        const char* time;
        Moment expected;
    };
    // Examples: Shanghai is UTC+8, so 7:00 on 1 May 2014 is 23:00 UTC on 30 April; Kolkata at
    // +5:30 puts 7:00 at 1:30 UTC; Kathmandu at +5:45 puts 23:30 at 17:45 UTC; Berlin on 29 March
    // 2026 is +2, so 7:00 is 5:00 UTC.
    const Case cases[] = {
        {"Asia/Shanghai", date(2014, 5, 1), "7:00", utc(2014, 4, 30, 23, 0)},
        {"Asia/Shanghai", date(2014, 5, 1), "23:59", utc(2014, 5, 1, 15, 59)},
        {"Asia/Kolkata", date(2026, 5, 4), "7:00", utc(2026, 5, 4, 1, 30)},
        {"Asia/Kathmandu", date(2026, 5, 4), "23:30", utc(2026, 5, 4, 17, 45)},
        // Europe/Berlin moves from +1 to +2 at 2:00 on 29 March 2026 and back on 25 October.
        {"Europe/Berlin", date(2026, 3, 28), "7:00", utc(2026, 3, 28, 6, 0)},
        {"Europe/Berlin", date(2026, 3, 29), "7:00", utc(2026, 3, 29, 5, 0)},
        {"Europe/Berlin", date(2026, 3, 29), "2:30", utc(2026, 3, 29, 1, 0)},   // skipped: 3:00, the clock's jump
        {"Europe/Berlin", date(2026, 10, 25), "2:30", utc(2026, 10, 25, 0, 30)},  // twice: the first
        {"Europe/Berlin", date(2026, 10, 25), "7:00", utc(2026, 10, 25, 6, 0)},
        {"America/New_York", date(2026, 3, 8), "7:30", utc(2026, 3, 8, 11, 30)},
        {"Pacific/Easter", date(2026, 9, 5), "22:30", utc(2026, 9, 6, 4, 0)},   // skipped, inside the slots
        {"Pacific/Easter", date(2026, 4, 4), "21:30", utc(2026, 4, 5, 2, 30)},  // twice, inside the slots
        {"Australia/Sydney", date(2026, 4, 5), "2:30", utc(2026, 4, 4, 15, 30)},
        {"Asia/Shanghai", date(1900, 5, 4), "7:00", utc(1900, 5, 3, 22, 54) + std::chrono::seconds(17)},  // +08:05:43
        {"UTC", date(1969, 7, 20), "20:17", utc(1969, 7, 20, 20, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.time);
        testsupport::ZoneScope zone(c.zone);
        // When SlotEdge cannot read the text, hours and minutes are read with stoi, which stops at
        // the colon: "23:59" gives 23 × 60 + 59 = 1439, "7:00" gives 420.
        const int minute = SlotEdge::fromText(c.time) ? SlotEdge::fromText(c.time)->minuteOfDay()
                                                      : std::stoi(c.time) * 60 + std::stoi(std::string(c.time).substr(
                                                                                         std::string(c.time).find(':') + 1));
        EXPECT_EQ(cal::clockInstant(c.day, minute), c.expected);
        // The noon of each day maps back to the same date, even on days of 23 or 25 hours.
        EXPECT_EQ(cal::dateOf(cal::noonOf(c.day)), c.day);
    }
}

TEST(Calendar, DatesReadAndWriteInTheLocalZone) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const Moment expected = utc(2014, 4, 30, 23, 30);
    // A padded hour, an unpadded hour and a double space all parse to the same instant.
    EXPECT_EQ(cal::parseMoment("2014年05月01 07:30", cal::kFullTextPattern), expected);
    EXPECT_EQ(cal::parseMoment("2014年05月01 7:30", cal::kFullTextPattern), expected);
    EXPECT_EQ(cal::parseMoment("2014年05月01  7:30", cal::kFullTextPattern), expected);
    // Rejected: empty text, a missing time, month 13, 30 February, hour 24, trailing text and a
    // dashed date.
    for (const char* bad : {"", "2014年05月01", "2014年13月01 7:30", "2014年02月30 7:30", "2014年05月01 24:00",
                            "2014年05月01 7:30x", "2014-05-01 7:30"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cal::parseMoment(bad, cal::kFullTextPattern));
    }
    // Formatting pads the hour back to two digits.
    EXPECT_EQ(cal::formatMoment(expected, cal::kFullTextPattern), "2014年05月01 07:30");
    // dateOf reads the local zone: 23:30 UTC on 30 April is already 1 May in Shanghai.
    EXPECT_EQ(cal::dateOf(expected), date(2014, 5, 1));
}

TEST(Calendar, SlotEdgeTimes) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    struct Case {
        const char* at;
        const char* shown;
    };
    // Hours are not zero-padded, and 23:59 is shown as 24:00.
    for (const Case& c :
         {Case{"2014-05-01 07:00", "7:00"}, Case{"2014-05-01 10:30", "10:30"}, Case{"2014-05-01 23:59", "24:00"},
          Case{"2014-05-01 00:15", "0:15"}, Case{"2014-05-01 20:00", "20:00"}}) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(cal::edgeTextOf(local(c.at)), c.shown);
    }
}

TEST(Calendar, WeekRunsMondayToSundayWhateverDayItIsAskedFor) {
    for (const char* zone : {"Asia/Shanghai", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        testsupport::ZoneScope scope(zone);
        // 23 to 29 March 2026: Berlin changes its clocks on the Sunday.
        const Period monday = cal::weekDaySpans(local("2026-03-23 08:00"));
        ASSERT_EQ(monday.size(), 7u);
        // Midweek midnight, the Sunday's last minute and its noon all yield the same week.
        for (const char* day : {"2026-03-25 00:00", "2026-03-29 23:59", "2026-03-29 12:00"})
            EXPECT_EQ(cal::weekDaySpans(local(day)), monday) << day;
        for (int i = 0; i < 7; ++i) {
            const std::string day = "2026-03-" + std::to_string(23 + i);
            EXPECT_EQ(monday[i].date, date(2026, 3, static_cast<unsigned>(23 + i)));
            // Each day spans 07:00 to 23:59 local time, including the Sunday Berlin skips an hour.
            EXPECT_EQ(monday[i].start, local(day + " 07:00"));
            EXPECT_EQ(monday[i].end, local(day + " 23:59"));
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
    // 2016 and 2000 are leap years; 2100 is not, being a century not divisible by 400. The
    // December and April cases ask at 00:00, before the 07:00 start of a day's span.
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
        // The first ten characters are the date part, so only the time is replaced.
        EXPECT_EQ(month.front().start, local(std::string(c.first).substr(0, 10) + " 07:00"));
        EXPECT_EQ(month.back().end, local(std::string(c.last).substr(0, 10) + " 23:59"));
    }
}

TEST(Calendar, RelativeDayNames) {
    testsupport::ZoneScope zone("Europe/Berlin");
    // Sunday 29 March 2026 has only 23 hours: the day after must still be "明天".
    const Moment now = local("2026-03-28 22:00");  // a Saturday
    // From Saturday evening each listed date is named relative to it.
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
    // 0 and 8 both give empty text.
    EXPECT_EQ(cal::weekdayName(0), "");
    EXPECT_EQ(cal::weekdayName(8), "");
}

TEST(Calendar, PickerListsOfAnyYear) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    // The month index counts from 0, so 0 is January and 11 December; 12 and -1 give no value.
    EXPECT_EQ(cal::monthOfYear(0, 2026), local("2026-01-01 07:00"));
    EXPECT_EQ(cal::monthOfYear(11, 1969), local("1969-12-01 07:00"));
    EXPECT_FALSE(cal::monthOfYear(12, 2026));
    EXPECT_FALSE(cal::monthOfYear(-1, 2026));
    EXPECT_EQ(cal::monthNamesOfYear().size(), 12u);
    EXPECT_EQ(cal::monthNamesOfYear().back(), "十二月");
    // The week starting Monday 28 April 2014 ends Sunday 4 May, written as month.day.
    EXPECT_EQ(cal::weekName(date(2014, 4, 28)), "04.28-05.04");
}

// Every week with a day in the year is offered, Monday to Sunday, counted in
// calendar days: in zones whose clocks change during the year and in years
// that start on a Monday the rows still name the week they load.
TEST(Calendar, EveryWeekWithADayInTheYear) {
    struct Case {
        const char* zone;
        int year;
        std::size_t weeks;
        Date first;
        Date last;
    };
    // 1 January 2026 is a Thursday, so the week starting 29 December 2025 is listed; 1 January
    // 2024 is a Monday, so that year's first row is that day.
    const Case cases[] = {
        {"Asia/Shanghai", 2026, 53, date(2025, 12, 29), date(2026, 12, 28)},  // 28–31 December included
        {"Australia/Sydney", 2026, 53, date(2025, 12, 29), date(2026, 12, 28)},
        {"Australia/Sydney", 2024, 53, date(2024, 1, 1), date(2024, 12, 30)},  // starts on a Monday
        {"America/Santiago", 2029, 53, date(2029, 1, 1), date(2029, 12, 31)},
        {"Europe/Berlin", 2028, 53, date(2027, 12, 27), date(2028, 12, 25)},
        {"UTC", 2033, 53, date(2032, 12, 27), date(2033, 12, 26)},
        {"UTC", 2000, 53, date(1999, 12, 27), date(2000, 12, 25)},
        {"UTC", 1969, 53, date(1968, 12, 30), date(1969, 12, 29)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.year));
        testsupport::ZoneScope zone(c.zone);
        const std::vector<Date> weeks = cal::weeksOfYear(c.year);
        ASSERT_EQ(weeks.size(), c.weeks);
        EXPECT_EQ(weeks.front(), c.first);
        EXPECT_EQ(weeks.back(), c.last);
        for (std::size_t i = 0; i < weeks.size(); ++i) {
            // Consecutive rows differ by exactly 7 calendar days, counted in sys_days so a clock
            // change cannot shift them by an hour.
            if (i) EXPECT_EQ(std::chrono::sys_days(weeks[i]) - std::chrono::sys_days(weeks[i - 1]), std::chrono::days(7));
            // The week a row loads is the week it names.
            const Period week = cal::weekDaySpans(cal::noonOf(weeks[i]));
            // Loading from noon of the listed Monday keeps the week's first day equal to it even
            // in zones changing their clocks.
            EXPECT_EQ(week.front().date, weeks[i]) << i;
            // The Sunday of each listed week maps back to its Monday.
            EXPECT_EQ(cal::mondayOf(cal::addDays(weeks[i], 6)), weeks[i]);
        }
    }
}

TEST(Calendar, SubstringsCountCharactersNotBytes) {
    // Indices count characters, not UTF-8 bytes: 年 is index 4, so characters 5 up to 10, end
    // excluded, are "05月01".
    EXPECT_EQ(cal::charactersBetween(5, 10, "2014年05月01 07:30"), "05月01");
    EXPECT_EQ(cal::charactersBetween(11, std::string::npos, "2014年05月01 07:30"), "07:30");
    // A start past the end, or beyond the text, yields empty text.
    EXPECT_EQ(cal::charactersBetween(3, 2, "abc"), "");
    EXPECT_EQ(cal::charactersBetween(10, 20, "abc"), "");
}

}  // namespace
}  // namespace tolvane::model
