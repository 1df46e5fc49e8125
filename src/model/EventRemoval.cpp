#include "model/EventRemoval.h"

#include "model/Calendar.h"
#include "model/EventRuns.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/TimeRecord.h"

namespace tolvane::model::EventRemoval {

int removeSlots(EventStore& store, Date day, SlotEdge from, SlotEdge to) {
    if (from >= to) return 0;
    return store.removeEventsStartingBetween(slots::edgeInstant(from, day), slots::edgeInstant(to, day));
}

int removeSlot(EventStore& store, const SlotRow& slot) {
    // A slot's range ends where the next one begins; the last slot's at 23:59,
    // which still lies after its 23:30 start.
    return store.removeEventsStartingBetween(slot.start, slot.end);
}

WholeEventRemoval removeWholeEvent(EventStore& store, Date day, SlotEdge slotStart) {
    WholeEventRemoval removal;
    store.performBatch([&] {
        removal.run = eventRuns::runAround(TimeRecord::loadDay(store, calendar::noonOf(day)), slotStart.index());
        if (removal.run) removal.removed = removeSlots(store, day, removal.run->from, removal.run->to);
        return true;
    });
    return removal;
}

}  // namespace tolvane::model::EventRemoval
