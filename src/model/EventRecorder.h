#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SlotEdge.h"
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
    Date day{};
    std::optional<SlotEdge> from;  // where the first covered slot begins
    std::optional<SlotEdge> to;    // where the last covered slot ends
    std::string name;
    Category category;  // none until one is chosen
    std::string description;
    std::string people;
    std::string place;
    // Editing a recorded event: the slots it took when the editor opened it.
    // Those the new range leaves out are cleared with the same save, so that
    // an event moved or shortened does not leave a piece of itself behind.
    std::optional<SlotRange> formerSlots;

    bool operator==(const EventDraft&) const = default;
};

// What recording makes of a draft: saved, or the first rule it breaks.
enum class Outcome {
    Saved,
    MissingStart,
    MissingEnd,
    MissingName,
    MissingCategory,
    UnknownCategory,
    StartNotBeforeEnd,
    SkippedByClocks,  // every slot of the range lies in time the clocks skip that day
};

struct Result {
    Outcome outcome = Outcome::Saved;
    int updated = 0;
    int inserted = 0;
    int removed = 0;  // of the former slots left out
    bool saved() const { return outcome == Outcome::Saved; }
};

// The message a person sees for an outcome, as the editor shows it; an
// unknown category is named in it.
std::string message(Outcome outcome, std::string_view category = {});

// The checks recording makes before it writes anything: start, end, name,
// category, in that order, then the range. Saved when all pass.
Outcome checkDraft(const EventDraft& draft);
// Of those, the checks of the texts alone: name, then category.
Outcome checkTexts(std::string_view name, const Category& category);

// Checks the draft and writes it. Nothing is written unless every check
// passes; the writes land together or not at all. Throws StoreError when the
// store refuses.
Result recordEvent(EventStore& store, platform::Preferences& preferences, const EventDraft& draft, Moment now);

// The writing half of recording, for a caller that holds the store's
// transaction (recordEvent, an import of many records): the `stored` records
// of the covered slots keep their identifier and times and take the texts of
// `texts`; each of `freeSlots` gets a record of its own, numbered on from
// `counter`. Throws StoreError at the first failed write; the transaction
// then rolls back.
void writeOverSlots(EventStore& store, long long& counter, const Event& texts, const std::vector<Event>& stored,
                    const std::vector<SlotRow>& freeSlots, Result& result);

// The "countPage" counter that numbers records: read inside the write's
// transaction, raised once it has committed (it never goes back).
long long recordCounter(platform::Preferences& preferences);
void saveRecordCounter(platform::Preferences& preferences, long long counter);

// "2014-05-01 03:04:05 +0000": the moment of a save as stored in lastmodify.
std::string lastModifyText(Moment now);

}  // namespace tolvane::model::EventRecorder
