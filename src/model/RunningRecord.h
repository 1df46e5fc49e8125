#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/RunningEntry.h"
#include "model/Types.h"

namespace tolvane::platform {
class Preferences;
}

namespace tolvane::model {
class EventStore;
}

// A record that runs: started now (or at a time already past), stopped later,
// with no process that must stay alive in between. The store keeps it; each
// time it is read or written its slots are filled up to now, as recording
// fills them: one event per slot, numbered from the "countPage" counter.
//
// Which slots: every slot the record touches, even for a minute, counts
// whole. While it runs that is from the slot holding its start up to the slot
// holding now (a slot is filled as it begins); once stopped, up to the slot
// holding the stop, where a stop exactly at a slot's start leaves that slot
// out. The last slot of a day holds 23:30 up to midnight; the hours before
// 7:00 have no slot, so past midnight the record goes on in the next day's
// 7:00 slot. A slot that already holds another event is left as it is, unless
// the record was started to write over such slots. A stop given for a time
// before slots already filled takes those back: a slot that was free is free
// again, one written over gets back what it held (unless it was changed since).
//
// A record that runs 24 hours without a stop stops itself at that instant; the
// next look that shows it (status, the window's bar) says so once.
//
// Every function runs in one transaction of the store and throws StoreError
// when the store refuses; nothing of it is then written.
namespace tolvane::model::RunningRecord {

inline constexpr std::chrono::hours kLongest{24};

// What a person starts: the texts of the events it fills, and what it does with
// slots that hold another event.
struct Draft {
    std::string name;
    Category category;
    std::string description;
    std::string people;
    std::string place;
    Overlap overlap = Overlap::KeepRecorded;
};

enum class Outcome {
    Done,
    NothingRunning,
    MissingName,
    MissingCategory,
    UnknownCategory,
    StopBeforeStart,   // a stop (or a new start, which stops the running one) before the running one's start
    StartAfterNow,     // a start or stop later than now
};

// The message a person sees for an outcome; `detail` is the unknown category,
// or the running record's start for StopBeforeStart.
std::string message(Outcome outcome, std::string_view detail = {});

// What a person is told of a record that stopped itself (its stoppedItselfAt set).
std::string stoppedItselfText(const RunningEntry& entry);

// A record that has ended: what it covered.
struct Stopped {
    RunningEntry entry;
    Moment stop{};
    int filled = 0;    // slots that hold its events
    int keptApart = 0; // slots it touched that hold another event, left as they were
};

// What runs, brought up to date.
struct Status {
    std::optional<RunningEntry> running;
    // One that stopped itself after 24 hours (stoppedItselfAt set) and has not been shown yet.
    std::optional<RunningEntry> stoppedItself;
    // The slots the running one filled so far, earliest first: their events
    // are the ones a card or the editor offers to stop.
    std::vector<FilledSlot> filled;
    bool fills(std::string_view eventId) const;
    // Whether this look wrote anything (filled a slot, stopped a record).
    bool changed = false;
};

// Fills the slots of the running record up to now and stops one that ran 24
// hours. What shows slots (a day, a week, a report) calls it before reading them.
Status bringUpToDate(EventStore& store, platform::Preferences& preferences, Moment now);

// As bringUpToDate, for a look that shows the running record to a person: a
// record that stopped itself is told in the answer once, and then forgotten.
Status show(EventStore& store, platform::Preferences& preferences, Moment now);

struct StartResult {
    Outcome outcome = Outcome::Done;
    std::optional<Stopped> stoppedFirst;   // the one that ran until this start
    std::optional<RunningEntry> stoppedItself;  // one that had stopped itself, told now
    Status status;                         // the new one, its slots filled up to now
    bool done() const { return outcome == Outcome::Done; }
};

// Starts a record at `at` (not after now): the one running stops there first.
// Refused, with nothing written, for a name of blanks, a missing or unknown
// category, a start after now, or one before the running record's start.
StartResult start(EventStore& store, platform::Preferences& preferences, const Draft& draft, Moment at, Moment now);

struct StopResult {
    Outcome outcome = Outcome::Done;
    std::optional<Stopped> stopped;
    std::optional<RunningEntry> stoppedItself;  // told now; then there was nothing left to stop
    bool done() const { return outcome == Outcome::Done; }
};

// Stops the running record at `at` (not after now, not before its start),
// filling its slots up to there.
StopResult stop(EventStore& store, platform::Preferences& preferences, Moment at, Moment now);

// Forgets the running record: the slots filled up to now stay, nothing more is filled.
StopResult cancel(EventStore& store, platform::Preferences& preferences, Moment now);

// The slots (with time) that a span touches, on every day it reaches, earliest
// first: while running (`through` now, inclusive) or once stopped (up to, not
// including, the stop).
enum class SpanEnd { Through, Before };
std::vector<SlotRow> slotsTouched(Moment from, Moment until, SpanEnd end);

}  // namespace tolvane::model::RunningRecord
