#include "model/Slots.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TimeRecord.h"

#include <algorithm>
#include <optional>

namespace tolvane::model {
namespace {

using testsupport::local;
using testsupport::stamp;

TEST(Slots, BoundaryTexts) {
    struct Case {
        int boundary;
        const char* text;
    };
    for (const Case& c : {Case{0, "7:00"}, Case{1, "7:30"}, Case{2, "8:00"}, Case{33, "23:30"}, Case{34, "24:00"}}) {
        EXPECT_EQ(slots::edgeText(c.boundary), c.text);
        EXPECT_EQ(slots::boundaryOf(c.text), c.boundary);
    }
    EXPECT_EQ(slots::boundaryOf("09:00"), 4);
    for (const char* bad : {"6:30", "9:15", "24:30", "25:00", "9", "9:0", ":30", "x9:00", "9:00 "})
        EXPECT_EQ(slots::boundaryOf(bad), -1) << bad;
}

TEST(Slots, CategoryColours) {
    struct Case {
        const char* category;
        std::uint32_t color;
    };
    for (const Case& c :
         {Case{"高效工作", 0xFEFE56}, Case{"尽情娱乐", 0x06B1EB}, Case{"休息放松", 0x91D164},
          Case{"强迫工作", 0xFFBF42}, Case{"无效工作", 0xF1001A}, Case{"休息", 0x73AC3F}, Case{"", 0x73AC3F}})
        EXPECT_EQ(slots::categoryColor(c.category), c.color) << c.category;
}

TEST(Slots, ADayIs34AdjoiningSlotsFromSevenToMidnight) {
    for (const char* zone : {"Asia/Kolkata", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        testsupport::ZoneScope scope(zone);
        for (const char* day : {"2026-03-29 12:00", "2026-10-25 00:30", "2026-05-04 23:00"}) {
            SCOPED_TRACE(day);
            const std::vector<SlotRow> rows = slots::freeSlots(local(day));
            ASSERT_EQ(rows.size(), 34u);
            const std::string date = std::string(day).substr(0, 10);
            EXPECT_EQ(rows.front().start, stamp(date + " 07:00"));
            EXPECT_EQ(rows.front().end, stamp(date + " 07:30"));
            EXPECT_EQ(rows.back().start, stamp(date + " 23:30"));
            EXPECT_EQ(rows.back().end, stamp(date + " 23:59"));
            for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
                EXPECT_TRUE(rows[i].isFree());
                EXPECT_EQ(rows[i].end, rows[i + 1].start);
            }
            const DaySpan span = calendar::daySpan(local(day));
            EXPECT_EQ(slots::freeSlotsOfSpan(span), rows);
        }
    }
}

// Many days' slot starts at once are each day's free slots, one day after the
// other, across clock changes, a skipped midnight and a day that never was.
TEST(Slots, SlotStartsOfManyDaysAreEachDaysOwn) {
    struct Case {
        const char* zone;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2026-03-20 12:00", "2026-04-02 12:00"},
        {"Europe/Berlin", "2026-10-20 12:00", "2026-11-02 12:00"},
        {"America/Sao_Paulo", "2018-10-30 12:00", "2018-11-08 12:00"},    // the clocks skipped midnight
        {"Australia/Lord_Howe", "2026-09-28 12:00", "2026-10-08 12:00"},  // half an hour
        {"Pacific/Apia", "2011-12-27 12:00", "2012-01-02 12:00"},         // 2011-12-30 was skipped
        {"Asia/Shanghai", "2024-02-26 12:00", "2024-03-02 12:00"},        // a leap day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.first);
        testsupport::ZoneScope scope(c.zone);
        std::vector<long long> expected;
        const Moment last = calendar::startOfDay(local(c.last));
        for (Moment day = calendar::startOfDay(local(c.first)); day <= last;
             day = calendar::startOfDay(calendar::addDays(day, 1)))
            for (const SlotRow& row : slots::freeSlots(day)) expected.push_back(calendar::timestampValue(row.start));
        EXPECT_EQ(slots::slotStartsOfDays(local(c.first), local(c.last)), expected);
    }
}

TEST(Slots, CoveredSlotsOfARange) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const Moment day = local("2014-05-01 12:00");
    auto boundary = [&](int b) { return calendar::stampAt(slots::edgeTextForStamp(b), day); };
    EXPECT_EQ(slots::freeSlotsWithin(boundary(0), boundary(34), day).size(), 34u);
    const std::vector<SlotRow> some = slots::freeSlotsWithin(boundary(4), boundary(7), day);
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[0].start, stamp("2014-05-01 09:00"));
    EXPECT_EQ(some[2].end, stamp("2014-05-01 10:30"));
    EXPECT_TRUE(slots::freeSlotsWithin(boundary(5), boundary(5), day).empty());
}

class Layout : public testsupport::StoreTest {};

TEST_F(Layout, RecordsReplaceTheirSlotsAndTheRestStayFree) {
    const Moment day = local("2014-05-01 12:00");
    const std::vector<SlotRow> slots = slots::freeSlots(day);
    for (int slot : {2, 3, 10})
        ASSERT_EQ(store.insertEvent(event(std::to_string(slot), slots[slot].start, slots[slot].end)), 0);
    // A record that starts between slot edges and one on the previous day never show.
    ASSERT_EQ(store.insertEvent(event("90", std::to_string(std::stoll(slots[5].start) + 60), slots[5].end)), 0);
    ASSERT_EQ(store.insertEvent(event("91", stamp("2014-04-30 09:00"), stamp("2014-04-30 09:30"))), 0);

    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
    ASSERT_EQ(rows.size(), 34u);
    for (int i = 0; i < 34; ++i) {
        const bool recorded = i == 2 || i == 3 || i == 10;
        EXPECT_EQ(rows[i].isFree(), !recorded) << i;
        EXPECT_EQ(rows[i].start, slots[i].start);
    }
}

TEST(LayoutRule, WhenRecordsShareAStartTheLastOneWins) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const std::vector<SlotRow> slots = slots::freeSlots(local("2014-05-01 12:00"));
    Event first, second;
    first.start = second.start = slots[4].start;
    first.end = second.end = slots[4].end;
    first.name = "first";
    first.category = "高效工作";
    second.name = "second";
    second.category = "无效工作";
    const std::vector<SlotRow> rows = TimeRecord::layRecordsOverSlots({first, second}, slots);
    EXPECT_EQ(rows[4].event.value().name, "second");
    EXPECT_EQ(TimeRecord::layRecordsOverSlots({second, first}, slots)[4].event.value().name, "first");
}

// Where a new event goes: the free slot running now or next, else the day's first free one.
TEST(LayoutRule, FirstFreeSlotForANewEvent) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    struct Case {
        const char* what;
        std::vector<int> recorded;
        const char* now;
        std::optional<std::size_t> slot;
        bool full = false;
    };
    const Case cases[] = {
        {"the slot after the recorded morning", {0, 1, 2, 3}, "2014-05-01 08:45", 4},
        {"the slot running now, when free", {0, 1, 2}, "2014-05-01 08:45", 3},
        {"a slot that has just begun", {}, "2014-05-01 09:00", 4},
        {"before seven, the first slot", {}, "2014-05-01 06:10", 0},
        {"a gap after now is skipped to", {4, 5}, "2014-05-01 09:10", 6},
        {"a past day, its first free slot", {0, 2}, "2014-05-03 10:00", 1},
        {"the rest of today recorded: the first gap", {1, 31, 32, 33}, "2014-05-01 22:40", 0},
        {"a full day, nowhere", {}, "2014-05-01 12:00", std::nullopt, true},
    };
    const std::vector<SlotRow> free = slots::freeSlots(local("2014-05-01 12:00"));
    for (const Case& c : cases) {
        std::vector<SlotRow> day = free;
        for (std::size_t i = 0; i < day.size(); ++i)
            if (c.full || std::find(c.recorded.begin(), c.recorded.end(), static_cast<int>(i)) != c.recorded.end())
                day[i].event = Event{};
        EXPECT_EQ(TimeRecord::firstFreeSlot(day, local(c.now)), c.slot) << c.what;
    }
}

TEST_F(Layout, APeriodGridHasOneColumnPerDayAnd34Rows) {
    const Period week = calendar::weekDaySpans(local("2014-04-30 12:00"));
    const std::vector<SlotRow> sunday = slots::freeSlotsOfSpan(week[6]);
    ASSERT_EQ(store.insertEvent(event("1", sunday[33].start, sunday[33].end, "late")), 0);
    const auto grid = TimeRecord::loadPeriod(store, week);
    ASSERT_EQ(grid.dayCount(), 7u);
    EXPECT_EQ(grid.flat().size(), 238u);
    EXPECT_EQ(grid.entry(33, 6).event.value().name, "late");
    EXPECT_EQ(grid.column(6)[33].event.value().name, "late");
    EXPECT_EQ(grid.entry(0, 0).start, stamp("2014-04-28 07:00"));
    EXPECT_EQ(grid.entry(0, 6).start, stamp("2014-05-04 07:00"));
    EXPECT_EQ(grid.flat()[6 * 34 + 33].event.value().name, "late");
    EXPECT_EQ(grid.column(2).size(), 34u);
}

}  // namespace
}  // namespace tolvane::model
