#pragma once

#include <optional>
#include <span>
#include <vector>

#include "model/Types.h"

namespace tolvane::model {
class EventStore;
}

// Laying stored events over the day's 34 slots, for one day or a whole period.
namespace tolvane::model::TimeRecord {

// A slot with time shows the event that starts at its start instant; when
// several do, the one stored last. Events that start on no slot of the day,
// and slots the clocks skip, show nothing.
std::vector<SlotRow> layRecordsOverSlots(std::vector<Event> stored, std::vector<SlotRow> slots);

// The day's 34 slot rows, slot 0 first.
std::vector<SlotRow> loadDay(EventStore& store, Moment day);

// Where a new event goes on a day's rows: the first free slot that has not
// ended by `now` (the slot running now counts), so today offers what is
// happening or comes next and a past day its first free slot; when the rest
// of the day is recorded, the first free slot of the day. None when no slot is free.
std::optional<std::size_t> firstFreeSlot(const std::vector<SlotRow>& day, Moment now);

// A week or month laid out for the grid: every slot row of the period, day by
// day, seen as one column per day or one grid row per slot.
class PeriodGrid {
public:
    std::size_t dayCount() const;
    std::span<const SlotRow> column(std::size_t day) const;
    const SlotRow& entry(std::size_t slot, std::size_t day) const;
    const std::vector<SlotRow>& flat() const { return flat_; }

private:
    friend PeriodGrid loadPeriod(EventStore&, const Period&);
    std::vector<SlotRow> flat_;
};

// The grid of a period (Monday to Sunday, or day 1 to the last).
PeriodGrid loadPeriod(EventStore& store, const Period& period);

}  // namespace tolvane::model::TimeRecord
