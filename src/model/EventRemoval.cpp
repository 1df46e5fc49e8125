#include "model/EventRemoval.h"

#include <sqlite3.h>

#include "model/Calendar.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"

namespace tolvane::model::EventRemoval {

namespace {

Result removeBetween(EventStore& store, const std::string& from, const std::string& to) {
    // A range that names no moment would compare as text and could match anything.
    if (calendar::timestampValue(from) <= 0 || calendar::timestampValue(to) <= calendar::timestampValue(from))
        return {Outcome::Done, 0};
    if (!store.isAvailable()) return {Outcome::StoreUnavailable, 0};
    int removed = 0;
    if (store.removeEventsStartingBetween(from, to, removed) != SQLITE_OK) return {Outcome::StoreFailed, 0};
    return {Outcome::Done, removed};
}

}  // namespace

Result removeSlots(EventStore& store, Moment day, int from, int to) {
    if (from >= to) return {Outcome::Done, 0};
    return removeBetween(store, EventRecorder::boundaryStamp(from, day), EventRecorder::boundaryStamp(to, day));
}

Result removeSlot(EventStore& store, const SlotRow& slot) {
    // A slot's range ends where its record's does; the last slot's ends at 23:59,
    // which still lies after its 23:30 start.
    return removeBetween(store, slot.start, slot.end);
}

}  // namespace tolvane::model::EventRemoval
