#pragma once

#include <string>
#include <string_view>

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

// Checks the draft (start, end, name, category, in that order, then the range)
// and writes it over `day`. Nothing is written unless every check passes; the
// writes land together or not at all.
Result recordEvent(EventStore& store, platform::Preferences& preferences, const EventDraft& draft, Moment day,
                   Moment now);

// "2014-05-01 03:04:05 +0000": the moment of a save as stored in lastmodify.
std::string lastModifyText(Moment now);

}  // namespace tolvane::model::EventRecorder
