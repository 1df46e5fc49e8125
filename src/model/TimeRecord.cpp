#include "model/TimeRecord.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "model/Calendar.h"
#include "model/ChartFile.h"
#include "model/EventStore.h"
#include "model/Slots.h"

namespace tolvane::model::TimeRecord {

std::vector<SlotRow> layRecordsOverSlots(std::vector<Event> stored, std::vector<SlotRow> slots) {
    if (stored.empty()) return slots;
    // Slot starts rise with the slot index: find each event's slot by its
    // number, then insist on the exact text.
    std::vector<long long> starts;
    starts.reserve(slots.size());
    for (const SlotRow& slot : slots) starts.push_back(calendar::timestampValue(slot.start));
    // Every row that begins at an event's instant shows it. Where the clock
    // skips forward, a skipped half hour begins at the same instant as a later
    // one and the starts no longer rise: then each row is looked at in turn.
    const bool rising = std::is_sorted(starts.begin(), starts.end());
    for (Event& event : stored) {
        const long long start = calendar::timestampValue(event.start);
        auto at = rising ? std::lower_bound(starts.begin(), starts.end(), start) : starts.begin();
        // Copied to all rows but the last that shows it, which takes it whole.
        SlotRow* showing = nullptr;
        for (; at != starts.end() && (!rising || *at == start); ++at) {
            SlotRow& slot = slots[static_cast<std::size_t>(at - starts.begin())];
            if (slot.start != event.start) continue;
            if (showing) showing->event = event;
            slot.end = event.end;
            showing = &slot;
        }
        if (showing) showing->event = std::move(event);
    }
    return slots;
}

std::optional<std::size_t> firstFreeSlot(const std::vector<SlotRow>& day, Moment now) {
    const long long seconds = now.time_since_epoch().count();
    std::optional<std::size_t> earliest;
    for (std::size_t i = 0; i < day.size(); ++i) {
        if (!day[i].isFree()) continue;
        if (calendar::timestampValue(day[i].end) > seconds) return i;
        if (!earliest) earliest = i;
    }
    return earliest;
}

std::vector<SlotRow> loadDay(EventStore& store, Moment day) {
    const std::string start = calendar::stampAt("7:00", day);
    const std::string end = calendar::stampAt("23:59", day);
    return layRecordsOverSlots(store.eventsStartingBetween(start, end), slots::freeSlots(day));
}

std::vector<SlotRow> showDay(EventStore& store, Moment day) {
    std::vector<SlotRow> rows = loadDay(store, day);
    ChartFile::writeShares(rows);
    return rows;
}

std::size_t PeriodGrid::dayCount() const { return flat_.size() / slots::kSlotCount; }

std::span<const SlotRow> PeriodGrid::column(std::size_t day) const {
    return std::span<const SlotRow>(flat_).subspan(day * slots::kSlotCount, slots::kSlotCount);
}

const SlotRow& PeriodGrid::entry(std::size_t slot, std::size_t day) const {
    return flat_.at(day * slots::kSlotCount + slot);
}

PeriodGrid loadPeriod(EventStore& store, const Period& period) {
    PeriodGrid grid;
    grid.flat_.reserve(period.size() * slots::kSlotCount);
    for (const DaySpan& span : period) {
        std::vector<SlotRow> column =
            layRecordsOverSlots(store.eventsStartingBetween(span.start, span.end), slots::freeSlotsOfSpan(span));
        std::move(column.begin(), column.end(), std::back_inserter(grid.flat_));
    }
    return grid;
}

PeriodGrid showPeriod(EventStore& store, const Period& period) {
    PeriodGrid grid = loadPeriod(store, period);
    ChartFile::writeShares(grid.flat());
    return grid;
}

}  // namespace tolvane::model::TimeRecord
