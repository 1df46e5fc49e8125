#pragma once

#include "model/Types.h"

namespace tolvane::model {
class EventStore;
}

// Removing what was recorded over a run of slots of one day. Slots outside the
// range are never touched, and identifiers are not given back: the counter
// that numbers records only ever goes up.
namespace tolvane::model::EventRemoval {

enum class Outcome { Done, StoreUnavailable, StoreFailed };

struct Result {
    Outcome outcome = Outcome::Done;
    int removed = 0;  // 0 when every slot of the range was free
};

// The records of the slots from boundary `from` to boundary `to` (0 = 7:00 …
// 34 = 24:00, from < to) of `day`.
Result removeSlots(EventStore& store, Moment day, int from, int to);

// The record of the one slot that starts at `slotStart` (a slot row's start).
Result removeSlot(EventStore& store, const SlotRow& slot);

}  // namespace tolvane::model::EventRemoval
