#pragma once

#include <optional>
#include <string>

#include "model/Types.h"

namespace tolvane::model {

// What filling a running record's slots does with a slot that holds another event.
enum class Overlap {
    KeepRecorded,  // leaves it alone, as it was
    WriteOver,     // gives it the running record's texts, as recording over it would
};

// The record that runs, as the store keeps it: started, not yet stopped. At
// most one runs at a time.
struct RunningEntry {
    Moment start{};
    Category category;
    std::string name;
    std::string description;
    std::string people;
    std::string place;
    Overlap overlap = Overlap::KeepRecorded;
    // Every slot that ends by this instant has been filled or left alone; the
    // slots after it are still to come. The start at first.
    Moment lookedAtUntil{};
    // When it stopped itself for running 24 hours without a stop: kept until
    // that has been shown once. Nothing while it runs.
    std::optional<Moment> stoppedItselfAt;

    bool operator==(const RunningEntry&) const = default;
};

// A slot the running record wrote: what to put back when a stop given for an
// earlier time takes the slot back from it.
struct FilledSlot {
    std::string eventId;
    Moment start{};  // the slot's start
    // The texts (category, name, description, people, place, lastModified) the
    // event held before the running record wrote over it; nothing for a slot
    // that was free, whose event the running record added.
    std::optional<Event> before;

    bool operator==(const FilledSlot&) const = default;
};

}  // namespace tolvane::model
