#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Types.h"

namespace tolvane::platform {
class Preferences;
class ReadAhead;
}  // namespace tolvane::platform

namespace tolvane::model {
class EventStore;
}

// Bringing a record in: the program's own export (JSON or CSV) or the JSON
// that Timewarrior's `timew export` writes. A file is read as a stream, one
// record at a time, each checked and written as soon as it is read, all
// inside one transaction: the first bad record rolls back everything written
// before it, so a file lands whole or not at all, and memory holds about one
// record however large the file.
namespace tolvane::model::EventImport {

// What to do with a slot that already holds a record.
enum class Existing { Keep, Replace };

// What the file is: the program's own export (JSON when the first thing in
// it is '[', or '{' to say that an object is not a list; else CSV), or the
// JSON of Timewarrior's export.
enum class Format { Own, Timewarrior };

// Where a record of the file lands.
enum class Placement {
    // On every slot of this time zone that it covers, as recording fills
    // them: from the slot its start begins, each slot that begins before its
    // end (a slot it touches counts whole).
    Slots,
    // Its start is no slot boundary of 7:00–24:00 here: a backup from before
    // a change of time zone, or a record another program wrote off the
    // slots. It is kept as the file names it, one record from its start to
    // its end, the same instants as before; no day of this zone shows it.
    OwnTimes,
};

// One record of a file, laid on the importing time zone.
struct Record {
    Event texts;  // category, name, description, people, place, lastModified
    // The slots it fills, earliest first (for Placement::OwnTimes, its own
    // start and end); none for a Timewarrior interval that covers no slot.
    std::vector<SlotRow> slots;
    Placement placement = Placement::Slots;
};

struct Options {
    Format format = Format::Own;
    Category fallbackCategory;  // for a Timewarrior interval whose tags name none
    Moment now{};               // when an interval still running ends; lastmodify of a record without one
};

// The largest record of a file, in bytes: one record is all that is held at once.
inline constexpr std::size_t kLargestRecord = std::size_t(4) << 20;
// No record covers more than a year.
inline constexpr std::chrono::days kLongestRecord{366};

// Why a file was not imported.
struct Refusal {
    enum class Kind {
        BadRecord,   // the file, or one record of it: `reason` names the line or item and says why
        Unreadable,  // `error` is the errno
        TooLarge,    // more than the reader's limit
    };
    Kind kind = Kind::BadRecord;
    std::string reason;
    int error = 0;
};

// Reads a file's records one at a time and hands each to `take` as soon as
// it is read and checked; stops at the first bad one and says why. A record
// that covers no slot reaches `take` with no slots.
std::optional<Refusal> readRecords(platform::ReadAhead& input, const Options& options,
                                   const std::function<void(const Record&)>& take);

struct Summary {
    int added = 0;
    int updated = 0;
    int alreadyRecorded = 0;  // slots left alone (Existing::Keep)
    int outsideSlots = 0;     // Timewarrior intervals that cover no slot of 7:00–24:00
    int keptAtOwnTimes = 0;   // records added or updated at their own times (Placement::OwnTimes)
};

struct Outcome {
    std::optional<Summary> summary;  // the file was imported
    std::optional<Refusal> refusal;  // or why nothing was
};

// Reads the file and writes each record as it comes, in one transaction
// that commits at the end of the file and rolls back at the first bad
// record. Throws StoreError when the store refuses a write; nothing is then
// written either.
Outcome importFile(EventStore& store, platform::Preferences& preferences, platform::ReadAhead& input,
                   const Options& options, Existing existing);

// A whole text's records at once, for checks of the readers and of what
// they lay down: the records, or why the text is refused. The text is
// handed to the readers `piece` bytes at a time, as a file would be.
struct Plan {
    std::vector<Record> records;
};
struct Reading {
    std::optional<Plan> plan;
    std::string error;
};
Reading read(std::string_view bytes, const Options& options, std::size_t piece = std::size_t(-1));
Reading readOwnFormat(std::string_view bytes, Moment now);
Reading readTimewarrior(std::string_view bytes, const Category& fallbackCategory, Moment now);

// Writes a plan's records in one transaction, as importFile writes a file's.
Summary apply(EventStore& store, platform::Preferences& preferences, const Plan& plan, Existing existing);

}  // namespace tolvane::model::EventImport
