/*
 * Checks the day's grid of 34 half-hour slots from 7:00 to 24:00, and how records are laid over
 * it. SlotEdge converts between edge numbers and clock texts. slots::freeSlots builds a day's rows
 * in whatever zone a ZoneScope puts in force, and slotsBetween, slotStartsOfDays and
 * slotStartingAt read ranges and starts from those rows. TimeRecord then lays events over the
 * rows, either from a list or from the store that the Layout fixture opens, and picks where a new
 * event goes. Period grids are checked as one 34-row column per day, flattened column after
 * column.
 */
#include "model/Slots.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TimeRecord.h"

#include <algorithm>
#include <optional>

namespace tolvane::model {
namespace {

using testsupport::local;

// Edge n is 7:00 plus n half hours, and every text must parse back to the same edge. Worked: edge
// 33 is 7:00 + 16.5 h = 23:30, and edge 34 is 24:00.
TEST(Slots, EdgeTexts) {
    struct Case {
        int edge;
        const char* text;
    };
    for (const Case& c : {Case{0, "7:00"}, Case{1, "7:30"}, Case{2, "8:00"}, Case{33, "23:30"}, Case{34, "24:00"}}) {
        EXPECT_EQ(SlotEdge(c.edge).text(), c.text);
        EXPECT_EQ(SlotEdge::fromText(c.text), SlotEdge(c.edge));
    }
    // A leading zero on the hour is accepted, so 09:00 parses to edge 4 (7:00 + 2 h).
    EXPECT_EQ(SlotEdge::fromText("09:00"), SlotEdge(4));
    // Rejected are times before 7:00 or after 24:00, minutes other than :00 or :30, a missing or
    // one-digit minute, a missing hour, and any extra character before or after.
    for (const char* bad : {"6:30", "9:15", "24:30", "25:00", "9", "9:0", ":30", "x9:00", "9:00 "})
        EXPECT_FALSE(SlotEdge::fromText(bad)) << bad;
    // The last edge is labelled 24:00, yet dayEnd is minute 1439 (23:59); this matches the
    // 29-minute last row checked in the day test below.
    EXPECT_EQ(SlotEdge::dayEnd().minuteOfDay(), 23 * 60 + 59);
}

// Each stored text gives a kind and a colour, and storedName returns the text unchanged. The last
// two cases, including the empty text, give Other and None with the same colour.
TEST(Slots, CategoriesKeepTheirStoredNamesAndColours) {
    struct Case {
        const char* stored;
        Category::Kind kind;
        std::uint32_t color;
    };
    for (const Case& c : {Case{"高效工作", Category::Kind::Productive, 0xFEFE56},
                          Case{"尽情娱乐", Category::Kind::Amusement, 0x06B1EB},
                          Case{"休息放松", Category::Kind::Rest, 0x91D164},
                          Case{"强迫工作", Category::Kind::Forced, 0xFFBF42},
                          Case{"无效工作", Category::Kind::Wasted, 0xF1001A},
                          Case{"休息", Category::Kind::Other, 0x73AC3F}, Case{"", Category::Kind::None, 0x73AC3F}}) {
        const Category category = Category::fromStored(c.stored);
        EXPECT_EQ(category.kind(), c.kind) << c.stored;
        EXPECT_EQ(category.color(), c.color) << c.stored;
        EXPECT_EQ(category.storedName(), c.stored) << "a stored text comes back as it was";
    }
}

// Every day is 34 rows whose edges adjoin and never run backwards; a row has
// the time from the first instant its clock time is read to the first its end
// is, and none where the clocks skip it.
TEST(Slots, ADayIs34AdjoiningSlotsWhateverTheClocksDo) {
    using std::chrono::minutes;
    // skipped lists the rows that get no time. longer stays -1 when no row runs long, and -1 never
    // equals a row index.
    struct Case {
        const char* zone;
        Date day;
        std::vector<int> skipped;  // slots the clocks skip that day
        int longer = -1;           // a slot that lasts longer, where the clocks show an hour twice
    };
    // The days put a clock change before 7:00, inside the slots, at midnight or after the last
    // edge. The last case is a date the zone dropped entirely.
    const Case cases[] = {
        {"Asia/Kolkata", testsupport::date(2026, 5, 4), {}},
        {"Europe/Berlin", testsupport::date(2026, 3, 29), {}},   // the change at 2:00 lies before the slots
        {"Europe/Berlin", testsupport::date(2026, 10, 25), {}},  // and back again
        {"Pacific/Easter", testsupport::date(2026, 9, 5), {30, 31}},  // 22:00 → 23:00
        {"Pacific/Easter", testsupport::date(2026, 4, 4), {}, 29},    // 22:00 → 21:00: 21:30 lasts 90 minutes
        {"America/Nuuk", testsupport::date(2026, 3, 28), {32, 33}},   // 23:00 → 0:00 of the next day
        {"America/Nuuk", testsupport::date(2026, 10, 24), {}},        // 24:00 → 23:00, after the last slot's end
        {"Pacific/Apia", testsupport::date(2011, 12, 30), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                           17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                                           31, 32, 33}},  // a day that never was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + calendar::formatMoment(calendar::noonOf(c.day), "yyyy-MM-dd"));
        // The case's zone is in force while this scope lives, and freeSlots, daySpan and
        // formatMoment below all depend on it.
        testsupport::ZoneScope zone(c.zone);
        const std::vector<SlotRow> rows = slots::freeSlots(c.day);
        // Even the dropped Apia date yields all 34 rows, so row indices always mean the same slot.
        // Skipped rows are kept in place without time.
        ASSERT_EQ(rows.size(), 34u);
        EXPECT_EQ(rows.front().start, calendar::daySpan(c.day).start);
        EXPECT_EQ(rows.back().end, calendar::daySpan(c.day).end);
        for (int i = 0; i < 34; ++i) {
            const SlotRow& row = rows[static_cast<std::size_t>(i)];
            EXPECT_TRUE(row.isFree());
            EXPECT_LE(row.start, row.end) << i;
            // Edges adjoin with no gap or overlap, so together the rows cover exactly the daySpan
            // checked above.
            if (i + 1 < 34) EXPECT_EQ(row.end, rows[static_cast<std::size_t>(i) + 1].start) << i;
            const bool skipped = std::find(c.skipped.begin(), c.skipped.end(), i) != c.skipped.end();
            EXPECT_EQ(row.hasTime(), !skipped) << i;
            if (skipped) continue;
            // A slot with time begins when the clock shows its start, the first
            // time it does: where an hour comes twice, a slot takes both halves.
            EXPECT_EQ(calendar::formatMoment(row.start, "H:mm"), SlotEdge(i).text()) << i;
            const auto length = row.end - row.start;
            // Worked: on Pacific/Easter 2026-04-04 the clocks go from 22:00 back to 21:00. Row 29
            // runs from the first 21:30 to the second 22:00, which is 30 + 60 = 90 minutes. Row 33
            // ends at the day's end, 23:59, so it lasts 29 minutes.
            EXPECT_EQ(length, i == c.longer ? minutes(90) : i == 33 ? minutes(29) : minutes(30)) << i;
        }
        // slotsBetween returns only rows with time, so it drops exactly the skipped ones. That
        // gives 34 rows on an ordinary day, 32 on the Easter and Nuuk spring days, and 0 on the
        // Apia date.
        EXPECT_EQ(slots::slotsBetween(c.day, SlotEdge::dayStart(), SlotEdge::dayEnd()).size(), 34 - c.skipped.size());
    }
}

// Many days' slot starts at once are each day's slots with time, one day after
// the other, across clock changes, a skipped midnight and a day that never was.
TEST(Slots, SlotStartsOfManyDaysAreEachDaysOwn) {
    // The expected list is built day by day from freeSlots, keeping the starts of rows with time.
    // slotStartsOfDays must match it in count and order, with both first and last dates included.
    struct Case {
        const char* zone;
        Date first;
        Date last;
    };
    using testsupport::date;
    const Case cases[] = {
        {"Europe/Berlin", date(2026, 3, 20), date(2026, 4, 2)},
        {"Europe/Berlin", date(2026, 10, 20), date(2026, 11, 2)},
        {"America/Sao_Paulo", date(2018, 10, 30), date(2018, 11, 8)},    // the clocks skipped midnight
        {"Australia/Lord_Howe", date(2026, 9, 28), date(2026, 10, 8)},  // half an hour
        {"Pacific/Apia", date(2011, 12, 27), date(2012, 1, 2)},         // 2011-12-30 was skipped
        {"Asia/Shanghai", date(2024, 2, 26), date(2024, 3, 2)},         // a leap day
        {"Pacific/Easter", date(2026, 9, 1), date(2026, 9, 9)},         // clocks skip inside the slots
        {"America/Nuuk", date(2026, 3, 25), date(2026, 3, 31)},
        {"Australia/Sydney", date(2026, 4, 1), date(2026, 4, 8)},  // back, in the southern autumn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone));
        testsupport::ZoneScope scope(c.zone);
        std::vector<Moment> expected;
        // addDays steps by calendar date, so a dropped date such as Apia's 2011-12-30 is still
        // visited; it adds no starts because none of its rows has time.
        for (Date day = c.first; std::chrono::sys_days(day) <= std::chrono::sys_days(c.last);
             day = calendar::addDays(day, 1))
            for (const SlotRow& row : slots::freeSlots(day))
                if (row.hasTime()) expected.push_back(row.start);
        EXPECT_EQ(slots::slotStartsOfDays(c.first, c.last), expected);
    }
}

// Ranges are half-open by edge: [4, 7) covers slots 4, 5 and 6, from 9:00 to 10:30. An equal or
// reversed pair of edges gives no rows.
TEST(Slots, CoveredSlotsOfARange) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const Date day = testsupport::date(2014, 5, 1);
    EXPECT_EQ(slots::slotsBetween(day, SlotEdge(0), SlotEdge(34)).size(), 34u);
    const std::vector<SlotRow> some = slots::slotsBetween(day, SlotEdge(4), SlotEdge(7));
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[0].start, local("2014-05-01 09:00"));
    EXPECT_EQ(some[2].end, local("2014-05-01 10:30"));
    EXPECT_TRUE(slots::slotsBetween(day, SlotEdge(5), SlotEdge(5)).empty());
    EXPECT_TRUE(slots::slotsBetween(day, SlotEdge(7), SlotEdge(5)).empty());
    // A slot index comes back only for an instant exactly on a slot's start; one minute later
    // gives no value.
    EXPECT_EQ(slots::slotStartingAt(local("2014-05-01 09:00"), day), 4);
    EXPECT_FALSE(slots::slotStartingAt(local("2014-05-01 09:01"), day));
}

// Layout tests run on StoreTest's fresh home, in its Shanghai zone, with the shared store.
class Layout : public testsupport::StoreTest {};

// A record fills a row only when it starts on that row's own start on that day. Record 90 starts a
// minute into slot 5 and record 91 is on 30 April, so both slots stay free. Every row keeps the
// free slot's start either way.
TEST_F(Layout, RecordsReplaceTheirSlotsAndTheRestStayFree) {
    const Moment day = local("2014-05-01 12:00");
    const std::vector<SlotRow> slots = slots::freeSlots(day);
    for (int slot : {2, 3, 10}) store.insertEvent(event(std::to_string(slot), slots[slot].start, slots[slot].end));
    // A record that starts between slot edges and one on the previous day never show.
    store.insertEvent(event("90", slots[5].start + std::chrono::minutes(1), slots[5].end));
    store.insertEvent(event("91", local("2014-04-30 09:00"), local("2014-04-30 09:30")));

    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
    ASSERT_EQ(rows.size(), 34u);
    for (int i = 0; i < 34; ++i) {
        const bool recorded = i == 2 || i == 3 || i == 10;
        EXPECT_EQ(rows[i].isFree(), !recorded) << i;
        EXPECT_EQ(rows[i].start, slots[i].start);
    }
}

// Records are applied in list order, so when two share a slot the later one in the list shows.
// Swapping the order swaps the winner.
TEST(LayoutRule, WhenRecordsShareAStartTheLastOneWins) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    const std::vector<SlotRow> slots = slots::freeSlots(local("2014-05-01 12:00"));
    Event first, second;
    first.start = second.start = slots[4].start;
    first.end = second.end = slots[4].end;
    first.name = "first";
    first.category = Category::Kind::Productive;
    second.name = "second";
    second.category = Category::Kind::Wasted;
    const std::vector<SlotRow> rows = TimeRecord::layRecordsOverSlots({first, second}, slots);
    EXPECT_EQ(rows[4].event.value().name, "second");
    EXPECT_EQ(TimeRecord::layRecordsOverSlots({second, first}, slots)[4].event.value().name, "first");
}

// Where a new event goes: the free slot running now or next, else the day's first free one.
TEST(LayoutRule, FirstFreeSlotForANewEvent) {
    testsupport::ZoneScope zone("Asia/Shanghai");
    // recorded lists the slots marked taken with an empty Event, full marks every slot taken, and
    // slot is the expected index or none.
    struct Case {
        const char* what;
        std::vector<int> recorded;
        const char* now;
        std::optional<std::size_t> slot;
        bool full = false;
    };
    // Worked: at 08:45 slot 3 (8:30 to 9:00) is running, and if it is taken, slot 4 is next. At
    // 22:40 slots 31 to 33 are taken, so the search falls back to the day's first gap, slot 0. At
    // 10:00 on 3 May the rows are 1 May's, a past day, so the first free slot, 1, is chosen.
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
        // Each case marks a fresh copy of the free day, so one case's marks never reach the next.
        std::vector<SlotRow> day = free;
        for (std::size_t i = 0; i < day.size(); ++i)
            if (c.full || std::find(c.recorded.begin(), c.recorded.end(), static_cast<int>(i)) != c.recorded.end())
                day[i].event = Event{};
        EXPECT_EQ(TimeRecord::firstFreeSlot(day, local(c.now)), c.slot) << c.what;
    }
}

// The grid is addressed as entry(row, day): 7 days × 34 rows = 238 entries. flat() is laid out
// column by column, so Sunday's last row sits at 6 × 34 + 33 = 237. A week around Wednesday 30
// April runs from Monday 28 April to Sunday 4 May.
TEST_F(Layout, APeriodGridHasOneColumnPerDayAnd34Rows) {
    const Period week = calendar::weekDaySpans(local("2014-04-30 12:00"));
    const std::vector<SlotRow> sunday = slots::freeSlots(week[6].date);
    store.insertEvent(event("1", sunday[33].start, sunday[33].end, "late"));
    const auto grid = TimeRecord::loadPeriod(store, week);
    ASSERT_EQ(grid.dayCount(), 7u);
    EXPECT_EQ(grid.flat().size(), 238u);
    EXPECT_EQ(grid.entry(33, 6).event.value().name, "late");
    EXPECT_EQ(grid.column(6)[33].event.value().name, "late");
    EXPECT_EQ(grid.entry(0, 0).start, local("2014-04-28 07:00"));
    EXPECT_EQ(grid.entry(0, 6).start, local("2014-05-04 07:00"));
    EXPECT_EQ(grid.flat()[6 * 34 + 33].event.value().name, "late");
    EXPECT_EQ(grid.column(2).size(), 34u);
}

}  // namespace
}  // namespace tolvane::model
