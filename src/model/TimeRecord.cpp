#include "model/TimeRecord.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/ChartFile.h"
#include "model/Calendar.h"

namespace tolvane::model::TimeRecord {

Records layRecordsOverSlots(Records stored, Records slots) {
    if (stored.empty()) return slots;
    // Slot starts rise with the slot index: find each record's slot by its
    // number, then insist on the exact text.
    std::vector<long long> starts;
    starts.reserve(slots.size());
    for (Record& slot : slots) starts.push_back(calendar::timestampValue(slot["start"]));
    for (Record& record : stored) {
        auto start = record.find("start");
        if (start == record.end()) continue;
        const auto at = std::lower_bound(starts.begin(), starts.end(), calendar::timestampValue(start->second));
        if (at == starts.end()) continue;
        Record& slot = slots[static_cast<std::size_t>(at - starts.begin())];
        if (slot["start"] == start->second) slot = std::move(record);
    }
    return slots;
}

Records loadDay(EventStore& store, Moment day) {
    const std::string start = calendar::stampAt("7:00", day);
    const std::string end = calendar::stampAt("23:59", day);
    return layRecordsOverSlots(store.eventsStartingBetween(start, end), slots::freeSlots(day));
}

Records showDay(EventStore& store, Moment day) {
    Records rows = loadDay(store, day);
    ChartFile::writeShares(rows, 0);
    return rows;
}

std::size_t PeriodGrid::dayCount() const { return flat_.size() / slots::kSlotCount; }

std::span<const Record> PeriodGrid::column(std::size_t day) const {
    return std::span<const Record>(flat_).subspan(day * slots::kSlotCount, slots::kSlotCount);
}

const Record& PeriodGrid::entry(std::size_t slot, std::size_t day) const {
    return flat_.at(day * slots::kSlotCount + slot);
}

PeriodGrid loadPeriod(EventStore& store, const Records& daySpans) {
    PeriodGrid grid;
    grid.flat_.reserve(daySpans.size() * slots::kSlotCount);
    for (const Record& span : daySpans) {
        auto field = [&](const char* key) {
            auto it = span.find(key);
            return it == span.end() ? std::string("0") : it->second;
        };
        Records column = layRecordsOverSlots(store.eventsStartingBetween(field("start"), field("end")),
                                             slots::freeSlotsOfSpan(span));
        std::move(column.begin(), column.end(), std::back_inserter(grid.flat_));
    }
    return grid;
}

PeriodGrid showPeriod(EventStore& store, const Records& daySpans) {
    PeriodGrid grid = loadPeriod(store, daySpans);
    ChartFile::writeShares(grid.flat(), 1);
    return grid;
}

}  // namespace tolvane::model::TimeRecord
