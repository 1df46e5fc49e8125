#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Types.h"

namespace tolvane::platform {
class Preferences;
}

namespace tolvane::model {
class EventStore;
}

// Bringing a record in: the program's own export (JSON or CSV) or the JSON
// that Timewarrior's `timew export` writes. Reading is kept apart from
// writing: a file is read whole and checked first, every record of it laid on
// one slot of the importing time zone, and only a file without a single bad
// record is written, in one transaction, by the rule recording uses.
namespace tolvane::model::EventImport {

// What to do with a slot that already holds a record.
enum class Existing { Keep, Replace };

// One record to write over one slot of the importing time zone.
struct SlotRecord {
    SlotRow slot;        // the slot's start and end
    Event texts;         // category, name, description, people, place, lastModified
    std::string origin;  // where in the file it came from, for messages
};

struct Plan {
    std::vector<SlotRecord> records;
    int outsideSlots = 0;  // intervals that cover no slot of 7:00–24:00
};

// A plan, or why the file cannot be imported (naming the line or array index).
struct Reading {
    std::optional<Plan> plan;
    std::string error;
};

// The program's own export: JSON when the first thing in it is '[' (or '{', to
// say that an object is not a list), else CSV.
Reading readOwnFormat(std::string_view bytes, Moment now);
Reading readOwnJson(std::string_view bytes, Moment now);
Reading readOwnCsv(std::string_view bytes, Moment now);

// Timewarrior's export. Each interval takes the slots it covers for at least
// 15 minutes; its category is the tag that names one (else `fallbackCategory`),
// its name the other tags joined with ", ", its description the annotation.
// An interval still running ends at `now`.
Reading readTimewarrior(std::string_view bytes, const Category& fallbackCategory, Moment now);

struct Summary {
    int added = 0;
    int updated = 0;
    int alreadyRecorded = 0;  // left alone (Existing::Keep)
    int outsideSlots = 0;     // from the plan
};

// Writes the plan in one transaction: all of it lands, or nothing (and
// StoreError says why).
Summary apply(EventStore& store, platform::Preferences& preferences, const Plan& plan, Existing existing);

}  // namespace tolvane::model::EventImport
