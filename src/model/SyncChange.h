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
    Moment start{};
    ChangeKind kind = ChangeKind::Written;
    // The rest only for a written slot.
    Moment end{};
    Category category;
    std::string name;
    std::string description;
    std::string people;
    std::string place;
    std::string lastModified;

    // What a stored event leaves in its slot.
    static SlotChange written(const Event& event) {
        return {.start = event.start,
                .kind = ChangeKind::Written,
                .end = event.end,
                .category = event.category,
                .name = event.name,
                .description = event.description,
                .people = event.people,
                .place = event.place,
                .lastModified = event.lastModified};
    }
    static SlotChange cleared(Moment start) {
        SlotChange change;
        change.start = start;
        change.kind = ChangeKind::Removed;
        return change;
    }

    // The event this change leaves in its slot, under a local identifier.
    Event event(std::string id) const {
        return {.id = std::move(id),
                .start = start,
                .end = end,
                .category = category,
                .name = name,
                .description = description,
                .people = people,
                .place = place,
                .lastModified = lastModified};
    }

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

    static GoalChange removed(GoalKey goal) {
        GoalChange change;
        change.goal = std::move(goal);
        change.kind = ChangeKind::Removed;
        return change;
    }

    bool operator==(const GoalChange&) const = default;
};

// One line of a journal: a change and its stamp.
struct JournalEntry {
    SyncStamp stamp;
    std::variant<SlotChange, GoalChange> change;

    bool operator==(const JournalEntry&) const = default;
};

}  // namespace tolvane::model
