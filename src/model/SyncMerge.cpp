/*
 * Picks the standing change per slot and per goal. Each entry's version pairs its stamp with a
 * digest of its content, and take() keeps the entry only if that version is strictly greater than
 * the one already held. Slots are keyed by start seconds and goals by GoalKey. takeAll() replays
 * another merge's winners through take(), so the same rule applies to them.
 */
#include "model/SyncMerge.h"

#include <string_view>
#include <utility>

namespace tolvane::model {

namespace {

// FNV-1a over each part and its length, so that no two different lists of
// parts run together into the same bytes.
class Digest {
public:
    // The length goes in first, so the part lists "ab","c" and "a","bc" hash differently.
    void add(std::string_view bytes) {
        addLength(bytes.size());
        for (char c : bytes) mix(static_cast<unsigned char>(c));
    }
    // Always eight bytes, lowest first, so numbers need no length. A negative number is cast to
    // unsigned and hashed as its two's-complement bytes.
    void add(std::int64_t number) {
        for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(static_cast<std::uint64_t>(number) >> (8 * i)));
    }
    std::uint64_t value() const { return hash_; }

private:
    void addLength(std::size_t length) { add(static_cast<std::int64_t>(length)); }
    void mix(unsigned char byte) {
        hash_ ^= byte;
        hash_ *= 0x100000001b3ULL;
    }
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t SyncMerge::digestOf(const JournalEntry& entry) {
    Digest digest;
    if (const auto* slot = std::get_if<SlotChange>(&entry.change)) {
        digest.add(std::string_view("slot"));
        digest.add(slot->start.time_since_epoch().count());
        digest.add(static_cast<std::int64_t>(slot->kind));
        // A removal hashes only its key and kind. Two removals of one slot under the same stamp
        // therefore have equal versions.
        if (slot->kind == ChangeKind::Written) {
            digest.add(slot->end.time_since_epoch().count());
            digest.add(slot->category.storedName());
            for (const std::string* text :
                 {&slot->name, &slot->description, &slot->people, &slot->place, &slot->lastModified})
                digest.add(*text);
        }
    } else {
        const auto& goal = std::get<GoalChange>(entry.change);
        digest.add(std::string_view("goal"));
        digest.add(goal.goal.device);
        digest.add(goal.goal.number);
        digest.add(static_cast<std::int64_t>(goal.kind));
        if (goal.kind == ChangeKind::Written) {
            digest.add(goal.deadline);
            digest.add(goal.title);
            digest.add(static_cast<std::int64_t>(goal.state));
        }
    }
    return digest.value();
}

bool SyncMerge::take(JournalEntry entry) {
    SyncVersion version = versionOf(entry);
    // An equal version is not taken, which makes taking the same entry twice a no-op. This lambda
    // moves `entry` away, so each caller copies its key out first.
    auto keep = [&](auto& winners, const auto& key) {
        auto found = winners.find(key);
        if (found != winners.end() && !(found->second.version < version)) return false;
        Winner winner{std::move(version), std::move(entry)};
        if (found == winners.end())
            winners.emplace(key, std::move(winner));
        else
            found->second = std::move(winner);
        return true;
    };
    if (const auto* slot = std::get_if<SlotChange>(&entry.change)) {
        // The start is copied into a local before keep() moves the entry it was read from.
        const Moment::rep start = slot->start.time_since_epoch().count();
        return keep(slots_, start);
    }
    // The key is copied by value, not referenced, because keep() moves the entry it comes from.
    const GoalKey key = std::get<GoalChange>(entry.change).goal;
    return keep(goals_, key);
}

void SyncMerge::takeAll(const SyncMerge& other) {
    // Each winner's entry is copied and its version recomputed; a winner already held at an equal
    // version is left as it is.
    for (const auto& [start, winner] : other.slots_) take(winner.entry);
    for (const auto& [key, winner] : other.goals_) take(winner.entry);
}

}  // namespace tolvane::model
