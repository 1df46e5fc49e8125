#include "model/Slots.h"

#include <ctime>

#include "model/Calendar.h"

namespace tolvane::model::slots {

namespace cal = calendar;

namespace {

using std::chrono::seconds;

// From 7:00 to 23:59 is 16 h 59 min of clock time. When exactly that much real
// time passes between the two and the offset is the same at both, the clocks
// did not change in between and every slot edge lies a whole number of half
// hours after 7:00.
constexpr seconds kClockDay{(16 * 60 + 59) * 60};
constexpr seconds kHalfHour{1800};

long offsetAt(Moment moment) {
    const std::time_t t = moment.time_since_epoch().count();
    std::tm parts{};
    ::localtime_r(&t, &parts);
    return parts.tm_gmtoff;
}

bool evenDay(Moment seven) { return offsetAt(seven) == offsetAt(seven + kClockDay); }

std::vector<SlotRow> evenSlots(Moment seven) {
    std::vector<SlotRow> rows;
    rows.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot)
        rows.push_back({.start = seven + kHalfHour * slot,
                        .end = slot + 1 == kSlotCount ? seven + kClockDay : seven + kHalfHour * (slot + 1),
                        .event = std::nullopt});
    return rows;
}

}  // namespace

Moment edgeInstant(SlotEdge edge, Date date) { return cal::clockInstant(date, edge.minuteOfDay()); }

std::vector<SlotRow> freeSlots(Date date) {
    const Moment seven = edgeInstant(SlotEdge::dayStart(), date);
    if (edgeInstant(SlotEdge::dayEnd(), date) - seven == kClockDay && evenDay(seven)) return evenSlots(seven);
    // A day on which the clocks change: each edge on its own.
    std::vector<SlotRow> rows;
    rows.reserve(kSlotCount);
    Moment start = seven;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const Moment end = edgeInstant(SlotEdge(slot + 1), date);
        rows.push_back({.start = start, .end = end, .event = std::nullopt});
        start = end;
    }
    return rows;
}

std::vector<SlotRow> freeSlots(Moment day) { return freeSlots(cal::dateOf(day)); }

std::vector<SlotRow> slotsBetween(Date date, SlotEdge from, SlotEdge to) {
    std::vector<SlotRow> covered;
    if (from >= to) return covered;
    std::vector<SlotRow> rows = freeSlots(date);
    for (int slot = from.index(); slot < to.index(); ++slot)
        if (rows[static_cast<std::size_t>(slot)].hasTime()) covered.push_back(std::move(rows[static_cast<std::size_t>(slot)]));
    return covered;
}

std::optional<int> slotStartingAt(Moment start, Date date) {
    const std::vector<SlotRow> rows = freeSlots(date);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].hasTime() && rows[i].start == start) return static_cast<int>(i);
    return std::nullopt;
}

std::vector<Moment> slotStartsOfDays(Date first, Date last) {
    std::vector<Moment> starts;
    if (std::chrono::sys_days(first) > std::chrono::sys_days(last)) return starts;
    const auto days = (std::chrono::sys_days(last) - std::chrono::sys_days(first)).count() + 1;
    starts.reserve(static_cast<std::size_t>(days) * kSlotCount);
    std::optional<Moment> previousSeven;  // of the day before, when its clocks kept one offset
    for (Date date = first; std::chrono::sys_days(date) <= std::chrono::sys_days(last); date = cal::addDays(date, 1)) {
        // A day after an even one whose offset stays the same is even too, a
        // day of seconds on: two looks at the clock instead of the calendar.
        if (previousSeven) {
            const Moment seven = *previousSeven + std::chrono::days(1);
            if (offsetAt(seven) == offsetAt(*previousSeven) && evenDay(seven)) {
                for (int slot = 0; slot < kSlotCount; ++slot) starts.push_back(seven + kHalfHour * slot);
                previousSeven = seven;
                continue;
            }
        }
        const std::vector<SlotRow> rows = freeSlots(date);
        for (const SlotRow& row : rows)
            if (row.hasTime()) starts.push_back(row.start);
        const bool even = rows.back().end - rows.front().start == kClockDay && evenDay(rows.front().start);
        previousSeven = even ? std::optional<Moment>(rows.front().start) : std::nullopt;
    }
    return starts;
}

}  // namespace tolvane::model::slots
