#include "model/TimeRecord.h"

#include <algorithm>
#include <iterator>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"

namespace tolvane::model::TimeRecord {

std::vector<SlotRow> layRecordsOverSlots(std::vector<Event> stored, std::vector<SlotRow> slots) {
    // Starts of the slots with time rise with the slot index; the store hands
    // events over earliest first, among equals in the order they were stored,
    // so the last of them is the one a slot keeps.
    for (Event& event : stored) {
        const auto at = std::find_if(slots.begin(), slots.end(),
                                     [&event](const SlotRow& slot) { return slot.hasTime() && slot.start >= event.start; });
        if (at != slots.end() && at->start == event.start) at->event = std::move(event);
    }
    return slots;
}

std::optional<std::size_t> firstFreeSlot(const std::vector<SlotRow>& day, Moment now) {
    std::optional<std::size_t> earliest;
    for (std::size_t i = 0; i < day.size(); ++i) {
        if (!day[i].isFree() || !day[i].hasTime()) continue;
        if (day[i].end > now) return i;
        if (!earliest) earliest = i;
    }
    return earliest;
}

namespace {

std::vector<SlotRow> loadSpan(EventStore& store, const DaySpan& span) {
    // The last slot starts before 23:59 and nothing of the day starts later.
    return layRecordsOverSlots(store.eventsStartingBetween(span.start, span.end), slots::freeSlots(span.date));
}

}  // namespace

std::vector<SlotRow> loadDay(EventStore& store, Moment day) { return loadSpan(store, calendar::daySpan(day)); }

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
        std::vector<SlotRow> column = loadSpan(store, span);
        std::move(column.begin(), column.end(), std::back_inserter(grid.flat_));
    }
    return grid;
}

}  // namespace tolvane::model::TimeRecord
