#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "model/SyncChange.h"

namespace tolvane::model {

// Which change of a slot or a goal stands: the one with the newest stamp.
// Two changes with the same stamp (only a store copied with its identity could
// make them) are told apart by a digest of what they say, so the choice never
// depends on the order in which they arrive. Taking changes in any order, any
// grouping and any number of times leaves the same winners: the rule is
// commutative, associative and idempotent.
struct SyncVersion {
    SyncStamp stamp;
    std::uint64_t digest = 0;

    auto operator<=>(const SyncVersion&) const = default;
    bool operator==(const SyncVersion&) const = default;
};

// The winners among changes, one per slot and one per goal.
class SyncMerge {
public:
    // Keeps the entry when it is newer than what its slot or goal holds;
    // answers whether it did.
    bool take(JournalEntry entry);
    // Everything `other` holds, as if each of its entries were taken.
    void takeAll(const SyncMerge& other);

    struct Winner {
        SyncVersion version;
        JournalEntry entry;
    };
    // Slots by the seconds of their start.
    const std::unordered_map<std::int64_t, Winner>& slots() const { return slots_; }
    const std::map<GoalKey, Winner>& goals() const { return goals_; }
    bool empty() const { return slots_.empty() && goals_.empty(); }

    // What a change says, without its stamp, as a number.
    static std::uint64_t digestOf(const JournalEntry& entry);
    static SyncVersion versionOf(const JournalEntry& entry) { return {entry.stamp, digestOf(entry)}; }

private:
    std::unordered_map<std::int64_t, Winner> slots_;
    std::map<GoalKey, Winner> goals_;
};

}  // namespace tolvane::model
