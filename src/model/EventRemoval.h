#pragma once

#include <optional>

#include "model/SlotEdge.h"
#include "model/Types.h"

namespace tolvane::model {
class EventStore;
}

// Removing what was recorded over a run of slots of one day. Slots outside the
// range are never touched, and identifiers are not given back: the store
// remembers the highest it gave.
namespace tolvane::model::EventRemoval {

// The records of the slots from edge `from` up to edge `to` of `day`; answers
// how many went (none when from is not before to). Throws StoreError.
int removeSlots(EventStore& store, Date day, SlotEdge from, SlotEdge to);

// The records of the one slot a slot row stands for.
int removeSlot(EventStore& store, const SlotRow& slot);

// What removing a whole event did: the slots its run took, none when the slot
// held nothing, and how many records went.
struct WholeEventRemoval {
    std::optional<SlotRange> run;
    int removed = 0;
};

// The records of the whole event (eventRuns::runAround) that holds the slot
// starting at edge `slotStart` of `day`, as the store holds the day when this
// runs: the day is read and the run removed in one transaction. Throws StoreError.
WholeEventRemoval removeWholeEvent(EventStore& store, Date day, SlotEdge slotStart);

}  // namespace tolvane::model::EventRemoval
