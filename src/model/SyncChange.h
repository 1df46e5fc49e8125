#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <variant>

#include "model/SyncStamp.h"
#include "model/Types.h"

namespace tolvane::model {

// Whether a change leaves something in place or takes it away. A slot cleared
// or a goal deleted is a change like any other (a tombstone): it wins over
// older changes and loses to newer ones.
enum class ChangeKind { Written, Removed };

// The whole state of one slot after a change. The journal knows a slot by its
// start instant alone; the local eventId never leaves the store.
struct SlotChange {
    std::int64_t start = 0;  // seconds since 1970
    ChangeKind kind = ChangeKind::Written;
    // The rest only for a written slot.
    std::int64_t end = 0;
    std::string category;  // the stored name
    std::string name;
    std::string description;
    std::string actor;
    std::string location;
    std::string lastModify;

    bool operator==(const SlotChange&) const = default;
};

// A goal as the journal knows it: the device that made it and the number it
// had there. Each store keeps its own goalId for it.
struct GoalKey {
    std::string device;
    std::int64_t number = 0;

    auto operator<=>(const GoalKey&) const = default;
    bool operator==(const GoalKey&) const = default;
};

// The whole state of one goal after a change.
struct GoalChange {
    GoalKey goal;
    ChangeKind kind = ChangeKind::Written;
    // The rest only for a written goal.
    std::string deadline;
    std::string title;
    GoalState state = GoalState::Open;

    bool operator==(const GoalChange&) const = default;
};

// One line of a journal: a change and its stamp.
struct JournalEntry {
    SyncStamp stamp;
    std::variant<SlotChange, GoalChange> change;

    bool operator==(const JournalEntry&) const = default;
};

}  // namespace tolvane::model
