/*
 * Tests that SyncMerge picks the same winner for each slot and goal whatever the order, grouping
 * or repetition of the changes it takes. It also tests that the stores of three simulated devices
 * end identical. Random journal entries feed take() and takeAll(), and winnersOf reduces a merge
 * to sorted lines so that two merges can be compared. ThreeDevices gives each device a store and
 * its own folder copy, edits the stores at random, and syncs them. It also copies journal files
 * between folders whole, cut short or as conflict copies. settle then spreads each device's own
 * files everywhere, and everything() merges those files into the expected content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "model/SyncFolder.h"
#include "model/SyncLine.h"
#include "model/SyncMerge.h"
#include "SyncDevice.h"
#include "support/TestHome.h"
#include "SyncDevice.h"

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using testsupport::SyncDevice;

// Goal keys draw only on the first two devices (random() % 2), while stamps use all three.
const std::string kDevices[] = {"aaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbb", "cccccccccccccccc"};

// Changes of three devices to a few slots and goals, so that they collide.
std::vector<JournalEntry> randomEntries(std::mt19937& random, int count) {
    std::vector<JournalEntry> entries;
    for (int i = 0; i < count; ++i) {
        // Counters from 0 to 20 and 0 to 2 keep the stamps few, so equal and near-equal stamps are
        // common.
        const SyncStamp stamp{std::uniform_int_distribution<std::int64_t>(0, 20)(random),
                              std::uniform_int_distribution<std::int64_t>(0, 2)(random), kDevices[random() % 3]};
        if (random() % 2) {
            SlotChange slot;
            // One of four starts, 0, 1800, 3600 or 5400 seconds, so slot changes pile up on the
            // same slots.
            slot.start = Moment(std::chrono::seconds(1800 * static_cast<std::int64_t>(random() % 4)));
            // A nonzero remainder, three cases in four, makes a write; only writes get an end, a
            // name and a category.
            slot.kind = random() % 4 ? ChangeKind::Written : ChangeKind::Removed;
            if (slot.kind == ChangeKind::Written) {
                slot.end = slot.start + std::chrono::minutes(30);
                slot.name = "事项" + std::to_string(random() % 3);
                slot.category = Category::Kind::Productive;
            }
            entries.push_back({stamp, slot});
        } else {
            GoalChange goal;
            // Six goal keys in all: two devices times numbers 0 to 2.
            goal.goal = {kDevices[random() % 2], static_cast<std::int64_t>(random() % 3)};
            goal.kind = random() % 4 ? ChangeKind::Written : ChangeKind::Removed;
            if (goal.kind == ChangeKind::Written) {
                goal.title = "目标" + std::to_string(random() % 3);
                goal.state = random() % 2 ? GoalState::Achieved : GoalState::Open;
            }
            entries.push_back({stamp, goal});
        }
    }
    return entries;
}

// What the winners say, to compare two merges by.
std::vector<std::string> winnersOf(const SyncMerge& merge) {
    std::vector<std::string> lines;
    for (const auto& [start, winner] : merge.slots()) lines.push_back(syncLine::line(winner.entry));
    for (const auto& [key, winner] : merge.goals()) lines.push_back(syncLine::line(winner.entry));
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(SyncMergeTest, AnyOrderGroupingAndRepetitionGivesTheSameWinners) {
    // 200 seeds of 30 entries each. The same generator then drives the shuffling and grouping, so
    // a failing seed replays exactly.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const std::vector<JournalEntry> entries = randomEntries(random, 30);
        SyncMerge inOrder;
        for (const JournalEntry& entry : entries) inOrder.take(entry);

        // Shuffled, with repetitions.
        std::vector<JournalEntry> shuffled = entries;
        // Ten extra copies of random entries check that taking a change twice does not alter the
        // winner.
        for (int i = 0; i < 10; ++i) shuffled.push_back(entries[random() % entries.size()]);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        SyncMerge reordered;
        for (const JournalEntry& entry : shuffled) reordered.take(entry);
        EXPECT_EQ(winnersOf(reordered), winnersOf(inOrder)) << "seed " << seed;

        // Grouped: three partial merges merged, in another order, twice over.
        SyncMerge parts[3];
        for (const JournalEntry& entry : shuffled) parts[random() % 3].take(entry);
        SyncMerge grouped;
        // The parts go in the order 2, 0, 1, with part 1 taken twice, so takeAll must not depend
        // on order or repetition.
        for (int i : {2, 0, 1, 1}) grouped.takeAll(parts[i]);
        EXPECT_EQ(winnersOf(grouped), winnersOf(inOrder)) << "seed " << seed;

        // Each winner is the newest change of its slot or goal.
        for (const JournalEntry& entry : entries) {
            // versionOf gives each entry an ordered version. No entry may outrank the winner
            // stored under its slot's start in seconds or under its goal key.
            const SyncVersion version = SyncMerge::versionOf(entry);
            if (const auto* slot = std::get_if<SlotChange>(&entry.change))
                EXPECT_LE(version, inOrder.slots().at(slot->start.time_since_epoch().count()).version);
            else
                EXPECT_LE(version, inOrder.goals().at(std::get<GoalChange>(entry.change).goal).version);
        }
    }
}

// Both changes carry the same stamp and differ only in name, so the stamp alone cannot decide.
// Taking them in either order must still pick the same one.
TEST(SyncMergeTest, ChangesWithTheSameStampAreToldApartByWhatTheySay) {
    SlotChange a;
    a.end = Moment(std::chrono::seconds(1800));
    a.name = "甲";
    SlotChange b = a;
    b.name = "乙";
    const SyncStamp stamp{5, 0, kDevices[0]};
    SyncMerge first, second;
    first.take({stamp, a});
    first.take({stamp, b});
    second.take({stamp, b});
    second.take({stamp, a});
    EXPECT_EQ(winnersOf(first), winnersOf(second));
}

// Three machines, each with its own store and its own copy of the sync folder,
// which a stand-in for the sync engine keeps in step: it copies files between
// the copies in any order, again and again, part of a file still arriving,
// and conflict copies besides.
class ThreeDevices {
public:
    // Each device gets its own store directory under root and its own folder copy. Its wall clock
    // is then shifted by a random offset of up to 600000 either way before the first sync.
    explicit ThreeDevices(const fs::path& root, unsigned seed) : random_(seed) {
        for (int i = 0; i < 3; ++i) {
            devices_.push_back(std::make_unique<SyncDevice>(root / ("device" + std::to_string(i))));
            folders_.push_back(root / ("sync" + std::to_string(i)));
            fs::create_directories(folders_.back());
            // Clocks that disagree by minutes.
            devices_.back()->wall += std::uniform_int_distribution<std::int64_t>(-600'000, 600'000)(random_);
        }
        // The first sync joins each device to its folder; sync() stops the test unless the outcome
        // is Done.
        for (int i = 0; i < 3; ++i) sync(i);
    }

    void randomStep() {
        const int i = static_cast<int>(random_() % 3);
        SyncDevice& device = *devices_[i];
        // Moves the chosen device's wall clock on by 0 to 3, so its later changes are stamped
        // later.
        device.wall += std::uniform_int_distribution<std::int64_t>(0, 3)(random_);
        const int slot = static_cast<int>(random_() % 6);
        // Ids of open and achieved goals alike, so editing, completing and deleting can hit any
        // goal the device holds.
        std::vector<std::string> goals;
        for (const GoalState state : {GoalState::Open, GoalState::Achieved})
            for (const Goal& goal : device.store().goals(state)) goals.push_back(goal.id);
        // Of nine outcomes: two record, one clears, one adds a goal, one edits or completes a
        // goal, one deletes a goal, one syncs, and two deliver a file between folders.
        switch (random_() % 9) {
        case 0:
        case 1: device.record(slot, "事项" + std::to_string(random_() % 100), "休息放松", "家"); break;
        case 2: device.clear(slot); break;
        case 3: device.addGoal("目标" + std::to_string(random_() % 100)); break;
        case 4:
            // With no goals, cases 4 and 5 do nothing this step.
            if (!goals.empty()) {
                const std::string& goal = goals[random_() % goals.size()];
                if (random_() % 2)
                    device.editGoal(goal, "改" + std::to_string(random_() % 100));
                else
                    device.markDone(goal);
            }
            break;
        case 5:
            if (!goals.empty()) device.deleteGoal(goals[random_() % goals.size()]);
            break;
        case 6: sync(i); break;
        default: deliver(); break;
        }
    }

    void sync(int i) {
        const SyncReport report = devices_[i]->sync(folders_[i]);
        ASSERT_EQ(report.outcome, SyncReport::Outcome::Done);
        // This must hold even after deliver has left files cut short mid-line, so a partial tail
        // may not count as damage.
        ASSERT_EQ(report.damagedLines, 0);
    }

    // One file from one copy of the folder to another: whole, cut short, or as a conflict copy.
    void deliver() {
        // to is from plus 1 or 2, modulo 3, so it is never from: from 2 gives 0 or 1.
        const int from = static_cast<int>(random_() % 3), to = static_cast<int>((from + 1 + random_() % 2) % 3);
        const std::vector<std::string> files = SyncFolder(folders_[from]).journalFiles();
        if (files.empty()) return;
        const std::string file = files[random_() % files.size()];
        const std::string bytes = testsupport::fileBytes(folders_[from] / file);
        const fs::path target = folders_[to] / file;
        // An absent target counts as empty, so any file with bytes is longer than it.
        const std::string there = fs::exists(target) ? testsupport::fileBytes(target) : std::string();
        // A device's own files are its alone; an older version never replaces a newer one.
        if (file.starts_with(devices_[to]->identity())) return;
        switch (random_() % 4) {
        case 0: {
            // The cut lies between what the target holds and the full size. For example, 40 bytes
            // there and 100 here give 40 to 100, written only if above 40, so a copy only grows.
            // If the source is not longer, cut is its size and nothing is written.
            const std::size_t cut = bytes.size() > there.size()
                                        ? there.size() + random_() % (bytes.size() - there.size() + 1)
                                        : bytes.size();
            if (cut > there.size()) put(target, bytes.substr(0, cut));
            break;
        }
        case 1: {
            // Drops the last six characters, the .jsonl ending, and adds a conflict suffix
            // numbered by conflicts_. Each copy is therefore a new file, holding the whole source.
            const std::string copy = file.substr(0, file.size() - 6) + ".sync-conflict-2026120" +
                                     std::to_string(conflicts_++) + "-120000-ABCDEFG.jsonl";
            put(folders_[to] / copy, bytes);
            break;
        }
        default:
            // Half of all deliveries copy the whole file, again only when it is longer than what
            // is there.
            if (bytes.size() > there.size()) put(target, bytes);
        }
    }

    // Every file everywhere, then every device synced until nothing is left to send or take.
    void settle() {
        // Each round syncs every device, then overwrites every other folder's copy of each
        // device's own files in full. This also replaces any copy that deliver left cut short.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 3; ++i) sync(i);
            for (int from = 0; from < 3; ++from) {
                const std::string own = devices_[from]->identity();
                for (const std::string& file : SyncFolder(folders_[from]).journalFiles()) {
                    if (!file.starts_with(own)) continue;
                    for (int to = 0; to < 3; ++to)
                        if (to != from) put(folders_[to] / file, testsupport::fileBytes(folders_[from] / file));
                }
            }
        }
    }

    // The newest change of each slot and goal among every device's own journal.
    SyncMerge everything() {
        SyncMerge merge;
        for (int i = 0; i < 3; ++i) {
            const std::string own = devices_[i]->identity();
            SyncFolder folder(folders_[i]);
            // Only each device's own files are read, so conflict copies and the copies of other
            // devices' files in this folder do not enter the merge.
            for (const std::string& file : folder.journalFiles())
                if (file.starts_with(own))
                    folder.read(file, std::nullopt, [&](JournalEntry&& entry) { merge.take(std::move(entry)); });
        }
        return merge;
    }

    SyncDevice& device(int i) { return *devices_[i]; }

private:
    // Creates missing directories, then truncates the file and writes the bytes as they are.
    static void put(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::mt19937 random_;
    std::vector<std::unique_ptr<SyncDevice>> devices_;
    std::vector<fs::path> folders_;
    // Counter that keeps the names of conflict copies unique.
    int conflicts_ = 0;
};

TEST(SyncMergeTest, ThreeStoresEditingAndDeletingInAnyDeliveryOrderEndIdentical) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        testsupport::TestHome home;
        testsupport::ZoneScope zone("Asia/Shanghai");
        ThreeDevices devices(home.root(), seed);
        // 150 random steps per seed, then settle before anything is compared.
        for (int step = 0; step < 150; ++step) devices.randomStep();
        devices.settle();

        const SyncDevice::Content first = devices.device(0).content();
        // Devices 1 and 2 must hold exactly what device 0 holds.
        for (int i = 1; i < 3; ++i) EXPECT_EQ(devices.device(i).content(), first) << "seed " << seed << " device " << i;

        // And what they hold is the newest change of every slot and goal.
        SyncDevice::Content expected;
        const SyncMerge merge = devices.everything();
        for (const auto& [start, winner] : merge.slots()) {
            const auto& slot = std::get<SlotChange>(winner.entry.change);
            // Only Written winners become rows; a winning removal leaves its slot empty.
            if (slot.kind == ChangeKind::Written)
                expected.events.push_back({std::to_string(slot.start.time_since_epoch().count()),
                                           std::to_string(slot.end.time_since_epoch().count()),
                                           std::string(slot.category.storedName()), slot.name, slot.description,
                                           slot.people, slot.place, slot.lastModified});
        }
        // Rows hold seconds as text, so they are ordered by start parsed as a number first. As
        // text, "10000" would sort before "9000".
        std::sort(expected.events.begin(), expected.events.end(), [](const auto& x, const auto& y) {
            return std::stoll(x[0]) != std::stoll(y[0]) ? std::stoll(x[0]) < std::stoll(y[0]) : x < y;
        });
        for (const auto& [key, winner] : merge.goals()) {
            const auto& goal = std::get<GoalChange>(winner.entry.change);
            if (goal.kind == ChangeKind::Written)
                expected.goals.push_back({goal.deadline, goal.title, goal.state == GoalState::Achieved ? "1" : "0"});
        }
        std::sort(expected.goals.begin(), expected.goals.end());
        EXPECT_EQ(first, expected) << "seed " << seed;
        // Guards against a pass in which every store is simply empty.
        EXPECT_FALSE(first.events.empty() && first.goals.empty()) << "seed " << seed;
        // No local identifier is used twice.
        for (int i = 0; i < 3; ++i) {
            std::set<std::string> ids;
            const std::vector<Event> events = devices.device(i).store().allEvents();
            for (const Event& event : events) ids.insert(event.id);
            // Every event id on a device is distinct: the set is as large as the list.
            EXPECT_EQ(ids.size(), events.size()) << "seed " << seed << " device " << i;
        }
    }
}

}  // namespace
}  // namespace tolvane::model
