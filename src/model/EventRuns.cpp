/*
 * Finds the whole event around one slot by stepping outward both ways while the rows hold events
 * of the same name and category. Slots without time are passed over without ending the run.
 */
#include "model/EventRuns.h"

namespace tolvane::model::eventRuns {

bool sameEvent(const Event& a, const Event& b) { return a.name == b.name && a.category == b.category; }

std::optional<SlotRange> runAround(const std::vector<SlotRow>& day, int slot) {
    const int count = static_cast<int>(day.size());
    if (slot < 0 || slot >= count || day[static_cast<std::size_t>(slot)].isFree()) return std::nullopt;
    const Event& event = *day[static_cast<std::size_t>(slot)].event;
    // Steps from the slot while the slots with time go on holding the same event.
    const auto reach = [&](int step) {
        int last = slot;
        for (int i = slot + step; i >= 0 && i < count; i += step) {
            const SlotRow& row = day[static_cast<std::size_t>(i)];
            if (!row.hasTime()) continue;
            if (row.isFree() || !sameEvent(*row.event, event)) break;
            last = i;
        }
        return last;
    };
    // Take rows 4, 5 and 7 holding one event, row 6 without time and row 8 free. From slot 5,
    // reach(-1) gives 4 and reach(1) gives 7, so the range runs from edge 4 to edge 8.
    return SlotRange{SlotEdge(reach(-1)), SlotEdge(reach(1) + 1)};
}

}  // namespace tolvane::model::eventRuns
