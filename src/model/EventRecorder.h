#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/StoreError.h"
#include "model/Types.h"

namespace tolvane::platform {
class Preferences;
}

namespace tolvane::model {
class EventStore;
}

// Recording what a run of slots of one day was spent on: one event per
// covered slot, updating the events already in the range and inserting new
// ones for the free slots, numbered from the "countPage" counter.
namespace tolvane::model::EventRecorder {

struct EventDraft {
    std::string from;  // timestamp of the first covered slot's start
    std::string to;    // timestamp of the last covered slot's end (23:59 for the day's end)
    std::string name;
    std::string category;
    std::string description;
    std::string people;
    std::string place;
};

enum class Outcome {
    Saved,
    MissingStart,
    MissingEnd,
    MissingName,
    MissingCategory,
    UnknownCategory,
    StartNotBeforeEnd,
    StoreUnavailable,
    StoreDamaged,
    StoreFailed,
};

struct Result {
    Outcome outcome = Outcome::Saved;
    int updated = 0;
    int inserted = 0;
    // For a store outcome: what the store or the system said.
    std::string reason;
    bool saved() const { return outcome == Outcome::Saved; }
};

// The message a person sees for an outcome, as the editor shows it; a store
// outcome names the store and the reason.
std::string message(Outcome outcome, std::string_view category = {}, std::string_view reason = {});

// The timestamp text of a boundary index (0 = 7:00 … 34 = the day's end, 23:59) on a day.
std::string boundaryStamp(int boundary, Moment day);

// Whether a text holds nothing but white space (an empty text does too).
bool isBlank(std::string_view text);

// The checks recording makes before it writes anything: start, end, name,
// category, in that order, then the range. Saved when all pass.
Outcome checkDraft(const EventDraft& draft);

// Checks the draft (start, end, name, category, in that order, then the range)
// and writes it over `day`. Nothing is written unless every check passes; the
// writes land together or not at all.
Result recordEvent(EventStore& store, platform::Preferences& preferences, const EventDraft& draft, Moment day,
                   Moment now);

// The writing half of recording, for a caller that holds the store's
// transaction (recordEvent, an import of many records): the `stored` records of
// the covered slots keep their identifier and times and take the texts of
// `texts`; each of `freeSlots` gets a record of its own, numbered on from
// `counter`. Answers false at the first failed write; the caller rolls back.
bool writeOverSlots(EventStore& store, long long& counter, const Event& texts, const std::vector<Event>& stored,
                    const std::vector<SlotRow>& freeSlots, Result& result);

// The "countPage" counter that numbers records: read inside the write's
// transaction, raised once it has committed (it never goes back).
long long recordCounter(platform::Preferences& preferences);
void saveRecordCounter(platform::Preferences& preferences, long long counter);

// The outcome a store that refused stands for.
Outcome storeOutcome(const StoreError& error);

// "2014-05-01 03:04:05 +0000": the moment of a save as stored in lastmodify.
std::string lastModifyText(Moment now);

}  // namespace tolvane::model::EventRecorder
