#pragma once

#include <span>
#include <vector>

#include "model/Types.h"

namespace tolvane::model {
class EventStore;
}

// Laying stored records over the day's 34 slots, for one day or a whole period.
namespace tolvane::model::TimeRecord {

// Each free slot row is replaced by the stored record whose start text equals
// the slot's start; when several share one start, the one stored last wins.
// Records that start on no slot of the day never show.
Records layRecordsOverSlots(Records stored, Records slots);

// The day's 34 slot rows, slot 0 first.
Records loadDay(EventStore& store, Moment day);
// As loadDay, and the chart data file then holds the day's shares.
Records showDay(EventStore& store, Moment day);

// A week or month laid out for the grid: every slot row of the period, day by
// day, seen as one column per day or one grid row per slot.
class PeriodGrid {
public:
    std::size_t dayCount() const;
    std::span<const Record> column(std::size_t day) const;
    const Record& entry(std::size_t slot, std::size_t day) const;
    const Records& flat() const { return flat_; }

private:
    friend PeriodGrid loadPeriod(EventStore&, const Records&);
    Records flat_;
};

// The period of the given day spans (Monday to Sunday, or day 1 to the last).
PeriodGrid loadPeriod(EventStore& store, const Records& daySpans);
// As loadPeriod, and the chart data file then holds the period's shares.
PeriodGrid showPeriod(EventStore& store, const Records& daySpans);

}  // namespace tolvane::model::TimeRecord
