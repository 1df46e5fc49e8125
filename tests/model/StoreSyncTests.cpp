/*
 * Drives two devices, a and b, through a shared sync folder to check how a store joins sync, sends
 * and merges changes, and recovers its identity. Each SyncDevice has a store under its own path in
 * the test home and a wall clock the test can set. record, clear and the goal calls change the
 * store; sync exchanges changes with a folder and returns a SyncReport; content and names read
 * back the result. Convergence is judged by equal content after the devices have synced in turn.
 * The final tests cover folder choice, status and the journal's static helpers.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "model/SyncLine.h"
#include "SyncDevice.h"
#include "support/EnvironmentScope.h"
#include "support/TestHome.h"

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using testsupport::SyncDevice;

class StoreSyncTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so home exists before folder, a and b take paths
    // inside it, and the zone is fixed before either store opens.
    StoreSyncTest() : zone("Asia/Shanghai"), folder(home.root() / "Sync"), a(home.root() / "a"), b(home.root() / "b") {
        fs::create_directories(folder);
    }

    // The store's tables and indexes but those of sync.
    static std::vector<std::string> recordTables(const std::vector<std::string>& tables) {
        // Any name containing sync_ is dropped, so sync's indexes go along with its tables.
        std::vector<std::string> kept;
        for (const std::string& table : tables)
            if (table.find("sync_") == std::string::npos) kept.push_back(table);
        return kept;
    }
    static bool hasSyncTables(const std::vector<std::string>& tables) {
        return std::any_of(tables.begin(), tables.end(),
                           [](const std::string& t) { return t.find("sync_") != std::string::npos; });
    }

    testsupport::TestHome home;
    testsupport::ZoneScope zone;
    fs::path folder;
    SyncDevice a, b;
};

// Recording, adding a goal and clearing before joining leave nothing waiting in the journal and
// add no sync tables. The first sync adds its own tables and leaves the rest of the schema exactly
// as it was.
TEST_F(StoreSyncTest, AStoreThatNeverSyncsIsLeftAsItWas) {
    const auto before = testsupport::tablesOf(a.storePath());
    a.record(0, "读书");
    a.addGoal("Run 10 km");
    a.clear(0);
    EXPECT_EQ(a.store().journal().waiting(), 0);
    a.close();
    // The store's own additions (the index of instants, the highest identifiers) and nothing of sync.
    const auto recorded = testsupport::tablesOf(a.storePath());
    EXPECT_FALSE(hasSyncTables(recorded));
    EXPECT_EQ(recordTables(recorded), recorded);
    a.sync(folder);
    // Joining adds tables of its own and leaves event and target as they were.
    a.close();
    const auto joined = testsupport::tablesOf(a.storePath());
    EXPECT_TRUE(hasSyncTables(joined));
    EXPECT_EQ(recordTables(joined), recorded);
    // before was read ahead of any change, so the store also started without sync tables.
    EXPECT_FALSE(hasSyncTables(before));
}

// Joining sends what existed beforehand: two events and one done goal give sent 3. b, syncing
// next, then gets 2 slot changes and 1 goal change.
TEST_F(StoreSyncTest, WhatWasRecordedBeforeJoiningArrivesElsewhere) {
    a.record(0, "读书");
    a.record(1, "跑步");
    const std::string goal = a.addGoal("Run 10 km");
    a.markDone(goal);
    SyncReport first = a.sync(folder);
    EXPECT_TRUE(first.joinedNow);
    EXPECT_EQ(first.sent, 3);
    SyncReport second = b.sync(folder);
    EXPECT_EQ(second.slotsChanged, 2);
    EXPECT_EQ(second.goalsChanged, 1);
    EXPECT_EQ(b.content(), a.content());
}

// A newer remote edit replaces b's record in place and keeps its id. A record arriving for a new
// slot is numbered above countPage, so 40 gives id 41 and the counter becomes 41. A remote clear
// then deletes the event on b.
TEST_F(StoreSyncTest, RemoteChangesUpdateInPlaceInsertWithTheCounterAndDelete) {
    a.sync(folder);
    b.record(0, "旧的");
    b.preferences().set("countPage", platform::Value(std::int64_t{40}));
    b.sync(folder);
    const std::string idOfFirst = b.eventsOf(0).at(0).id;

    // Moving a's clock ahead by 10'000 makes its edits newer than b's.
    a.wall += 10'000;
    a.record(0, "新的");
    a.record(1, "跑步");
    a.sync(folder);
    const SyncReport report = b.sync(folder);
    EXPECT_EQ(report.slotsChanged, 2);
    EXPECT_EQ(b.names(), (std::vector<std::string>{"新的", "跑步"}));
    EXPECT_EQ(b.eventsOf(0).at(0).id, idOfFirst);
    // Numbered by the store's allocation, above the counter.
    EXPECT_EQ(b.eventsOf(1).at(0).id, "41");
    EXPECT_EQ(b.preferences().integer("countPage"), 41);

    a.wall += 10'000;
    a.clear(0);
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(b.names(), (std::vector<std::string>{"跑步"}));
    EXPECT_EQ(b.content(), a.content());
}

// b's three records are made and then cleared, and countPage is reset to 0. The arriving record
// still gets 4 instead of reusing an identifier the cleared ones had.
TEST_F(StoreSyncTest, IdentifiersOfRemovedRecordsAreNotGivenToRecordsThatArrive) {
    a.sync(folder);
    for (int slot = 0; slot < 3; ++slot) b.record(slot, "本地");
    b.clear(0);
    b.clear(1);
    b.clear(2);
    b.preferences().set("countPage", platform::Value(std::int64_t{0}));
    a.record(5, "远方");
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(b.eventsOf(5).at(0).id, "4");
}

// While apart, both devices edit slot 0 and b's wall time is 5'000 later. After a, b, a sync in
// turn, b's edit holds on both.
TEST_F(StoreSyncTest, TheSameSlotEditedOnBothWhileApartConvergesOnTheNewer) {
    a.sync(folder);
    b.sync(folder);
    a.wall = 2'000'000'000'000;
    b.wall = 2'000'000'005'000;
    a.record(0, "A 的");
    b.record(0, "B 的");
    a.sync(folder);
    b.sync(folder);
    a.sync(folder);
    EXPECT_EQ(a.names(), (std::vector<std::string>{"B 的"}));
    EXPECT_EQ(a.content(), b.content());
}

// a's clock is far behind b's, yet its edit, made after it received b's, wins on both devices. So
// an edit that follows one it has seen beats it even with an earlier wall time.
TEST_F(StoreSyncTest, AChangeMadeAfterSeeingAnotherWinsWithAClockBehind) {
    a.sync(folder);
    b.sync(folder);
    a.wall = 1'000'000'000'000;  // a clock far behind b's
    b.wall = 2'000'000'000'000;
    b.record(0, "B 的");
    b.sync(folder);
    a.sync(folder);
    EXPECT_EQ(a.names(), (std::vector<std::string>{"B 的"}));
    a.record(0, "A 看过之后");
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(b.names(), (std::vector<std::string>{"A 看过之后"}));
    EXPECT_EQ(a.content(), b.content());
}

// With pageMark at 10 and b's own goal added, the arriving goal is numbered 12 on b and pageMark
// moves to 12. Edits made on b under 12 still reach the goal under a's id. Deleting it on a
// removes it on b, leaving only b's own goal.
TEST_F(StoreSyncTest, GoalsKeepTheirIdentityAcrossStoresWhateverTheirLocalNumbers) {
    a.sync(folder);
    b.preferences().set("pageMark", platform::Value(std::int64_t{10}));
    b.addGoal("B 自己的");
    b.sync(folder);
    const std::string goal = a.addGoal("Run 10 km");
    a.sync(folder);
    b.sync(folder);
    std::string onB;
    for (const Goal& g : b.store().goals(GoalState::Open))
        if (g.title == "Run 10 km") onB = g.id;
    EXPECT_EQ(onB, "12");
    EXPECT_EQ(b.preferences().integer("pageMark"), 12);
    // Edited where it arrived, the change goes back to the goal it came from.
    b.wall += 1000;
    b.editGoal(onB, "Run 21 km");
    b.markDone(onB);
    b.sync(folder);
    a.sync(folder);
    const auto there = a.store().goal(goal);
    ASSERT_TRUE(there);
    EXPECT_EQ(there->title, "Run 21 km");
    EXPECT_EQ(there->state, GoalState::Achieved);
    a.wall += 5000;
    a.deleteGoal(goal);
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(b.content().goals.size(), 1u);
    EXPECT_EQ(a.content(), b.content());
}

// changesRead counts only journal lines past what b has already read: 20 at first, then 1 for the
// single edit, then 0.
TEST_F(StoreSyncTest, ASecondSyncReadsOnlyWhatIsNew) {
    a.sync(folder);
    for (int i = 0; i < 20; ++i) a.record(i, "事项" + std::to_string(i));
    a.sync(folder);
    EXPECT_EQ(b.sync(folder).changesRead, 20);
    a.wall += 1000;
    a.record(0, "改");
    a.sync(folder);
    const SyncReport report = b.sync(folder);
    EXPECT_EQ(report.changesRead, 1);
    EXPECT_EQ(report.slotsChanged, 1);
    EXPECT_EQ(b.sync(folder).changesRead, 0);
}

// Nothing new means the store file stays the same byte for byte and storeWritten is false, even
// for the device reading back its own appends.
TEST_F(StoreSyncTest, ASyncThatFindsNothingNewWritesNothingToTheStore) {
    a.record(0, "读书");
    a.sync(folder);
    b.sync(folder);
    struct stat before {};
    ASSERT_EQ(::stat(b.storePath().c_str(), &before), 0);
    const std::string bytes = testsupport::fileBytes(b.storePath());
    const SyncReport report = b.sync(folder);
    EXPECT_FALSE(report.storeWritten);
    EXPECT_EQ(report.changesRead, 0);
    EXPECT_EQ(testsupport::fileBytes(b.storePath()), bytes);
    // Its own append read back by the device that wrote it is nothing new either.
    EXPECT_FALSE(a.sync(folder).storeWritten);
    // A change on either side is written.
    a.record(1, "跑步");
    EXPECT_TRUE(a.sync(folder).storeWritten);
    EXPECT_TRUE(b.sync(folder).storeWritten);
}

// A journal whose header gives a newer version is listed under skipped with its folder-relative
// path, the reason and the version, while a's journal still applies. It is not treated as read, so
// every sync reports it again.
TEST_F(StoreSyncTest, AJournalOfANewerVersionIsReportedAndSkipped) {
    a.record(0, "读书");
    a.sync(folder);
    // The file copies the layout of a device's own folder: a directory named by identity holding
    // one file per month.
    fs::create_directories(folder / "0123456789abcdef");
    std::ofstream(folder / "0123456789abcdef/2027-01.jsonl")
        << R"({"journal":"tolvane","version":7,"device":"0123456789abcdef"})" << "\n{\"anything\":1}\n";
    const SyncReport report = b.sync(folder);
    EXPECT_EQ(report.slotsChanged, 1);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].file, "0123456789abcdef/2027-01.jsonl");
    EXPECT_EQ(report.skipped[0].why, SyncFolder::ReadOutcome::NewerVersion);
    EXPECT_EQ(report.skipped[0].version, 7);
    // Reported again: it waits for a newer program.
    EXPECT_EQ(b.sync(folder).skipped.size(), 1u);
}

// Copies a's journal under two conflict-copy names in the same folder. Reading the duplicates too
// must still merge to a's content. size() - 6 strips the .jsonl ending before the new suffix is
// added.
TEST_F(StoreSyncTest, ConflictCopiesMergeToTheSameStore) {
    a.sync(folder);
    a.record(0, "一");
    a.sync(folder);
    const fs::path own = folder / a.identity();
    const std::string name = fs::directory_iterator(own)->path().filename().string();
    fs::copy_file(own / name, own / (name.substr(0, name.size() - 6) + ".sync-conflict-20261201-120000-ABCDEFG.jsonl"));
    fs::copy_file(own / name, own / (name.substr(0, name.size() - 6) + " (conflicted copy).jsonl"));
    b.sync(folder);
    EXPECT_EQ(b.content(), a.content());
}

// A byte copy of a joined store, opened at another device's path, takes a new identity so it does
// not append to a's files. After everyone syncs, the copy's newer slot 0 and a's slot 1 are on all
// three stores.
TEST_F(StoreSyncTest, ACopyOfTheStoreTakesAnIdentityOfItsOwn) {
    a.record(0, "读书");
    a.sync(folder);
    a.close();
    const fs::path copyFile = home.root() / "copy.sqlite";
    fs::copy_file(a.storePath(), copyFile);

    // The original goes on writing its files; the copy must not write there.
    a.wall += 1000;
    a.record(1, "原来的");
    a.sync(folder);
    SyncDevice copy(home.root() / "copy-device");
    copy.close();
    fs::remove(copy.storePath());
    fs::copy_file(copyFile, copy.storePath());
    copy.wall = a.wall + 1000;
    copy.record(0, "副本的");
    copy.sync(folder);
    EXPECT_NE(copy.identity(), a.identity());
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(a.names(), (std::vector<std::string>{"副本的", "原来的"}));
    EXPECT_EQ(copy.content(), a.content());
    EXPECT_EQ(b.content(), a.content());
}

// The restored store lacks appends its own journal already holds. So it takes a new identity and
// reads those later writes back before adding its own.
TEST_F(StoreSyncTest, AStoreRestoredInPlaceFromABackupNoticesItsFilesGrewWithoutIt) {
    a.record(0, "读书");
    a.sync(folder);
    a.close();
    const std::string backup = testsupport::fileBytes(a.storePath());
    a.wall += 1000;
    a.record(1, "备份之后");
    a.sync(folder);
    const std::string before = a.identity();

    // Restored over the same file: same machine, same inode.
    a.close();
    std::ofstream(a.storePath(), std::ios::binary | std::ios::trunc) << backup;
    a.wall += 1000;
    a.record(2, "恢复之后");
    const SyncReport report = a.sync(folder);
    EXPECT_TRUE(report.newIdentity);
    EXPECT_NE(a.identity(), before);
    // What was written after the backup came back from the journal.
    EXPECT_EQ(a.names(), (std::vector<std::string>{"读书", "备份之后", "恢复之后"}));
    b.sync(folder);
    EXPECT_EQ(b.content(), a.content());
}

// A different folder receives a's whole current state, not only its latest changes. b's slot 0
// record, older than all of a's, gives way to a's clear.
TEST_F(StoreSyncTest, AnotherFolderGetsTheWholeRecord) {
    a.record(0, "读书");
    a.sync(folder);
    a.wall += 1000;
    a.clear(0);
    a.record(1, "跑步");
    a.sync(folder);
    const fs::path other = home.root() / "Other";
    fs::create_directories(other);
    a.sync(other);
    b.wall = 1000;  // older than everything a did
    b.record(0, "B 的旧记录");
    b.sync(other);
    EXPECT_EQ(b.content(), a.content());
}

// A folder that does not exist is neither created nor joined, and the store gets no sync tables.
TEST_F(StoreSyncTest, AMissingFolderIsReportedAndNothingIsMade) {
    a.record(0, "读书");
    const SyncReport report = a.sync(home.root() / "not-mounted");
    EXPECT_EQ(report.outcome, SyncReport::Outcome::FolderMissing);
    EXPECT_FALSE(fs::exists(home.root() / "not-mounted"));
    a.close();
    EXPECT_FALSE(hasSyncTables(testsupport::tablesOf(a.storePath())));
}

// Any folder containing the store file, whether its parent or the home above it, is refused with
// nothing sent and no sync tables made. The real sync folder stays empty.
TEST_F(StoreSyncTest, AFolderThatHoldsTheStoreItselfIsRefused) {
    a.record(0, "读书");
    for (const fs::path& around : {a.storePath().parent_path(), home.root()}) {
        const SyncReport report = a.sync(around);
        EXPECT_EQ(report.outcome, SyncReport::Outcome::StoreInsideFolder) << around;
        EXPECT_EQ(report.sent, 0);
    }
    a.close();
    EXPECT_FALSE(hasSyncTables(testsupport::tablesOf(a.storePath())));
    EXPECT_TRUE(fs::is_empty(folder));
}

// When a file stands where the device's directory should be, sync still completes by taking a new
// identity and writing under that instead. The file is left untouched, and b still receives the
// record.
TEST_F(StoreSyncTest, SomethingInThePlaceOfTheDeviceFolderMakesTheStoreWriteElsewhere) {
    a.sync(folder);
    a.record(0, "读书");
    // The device's folder is a file: nothing can be appended there.
    const fs::path device = folder / a.identity();
    fs::remove_all(device);
    std::ofstream(device) << "in the way";
    const SyncReport report = a.sync(folder);
    EXPECT_EQ(report.outcome, SyncReport::Outcome::Done);
    EXPECT_TRUE(report.newIdentity);
    EXPECT_EQ(testsupport::fileBytes(device), "in the way");
    b.sync(folder);
    EXPECT_EQ(b.names(), (std::vector<std::string>{"读书"}));
}

// Folder precedence is an argument first, then a non-empty TOLVANE_SYNC_FOLDER, then the folder
// last synced, returned as its folderText. An empty variable counts as unset, and with no past
// sync the result is none.
TEST_F(StoreSyncTest, TheFolderIsTheOneGivenElseTheEnvironmentsElseTheOneSyncedLast) {
    testsupport::EnvironmentScope unset{{"TOLVANE_SYNC_FOLDER", nullptr}};
    EXPECT_EQ(StoreSync::chosenFolder(a.store(), std::nullopt), std::nullopt);
    a.sync(folder);
    EXPECT_EQ(StoreSync::chosenFolder(a.store(), std::nullopt), fs::path(StoreSync::folderText(folder)));
    {
        testsupport::EnvironmentScope named{{"TOLVANE_SYNC_FOLDER", "/elsewhere"}};
        EXPECT_EQ(StoreSync::chosenFolder(a.store(), std::nullopt), fs::path("/elsewhere"));
        EXPECT_EQ(StoreSync::chosenFolder(a.store(), fs::path("/given")), fs::path("/given"));
    }
    {
        testsupport::EnvironmentScope empty{{"TOLVANE_SYNC_FOLDER", ""}};
        EXPECT_EQ(StoreSync::chosenFolder(a.store(), std::nullopt), fs::path(StoreSync::folderText(folder)));
    }
}

// status reads without syncing. waiting counts a's two records since its last sync, and each
// device's directory is listed with its one file. After a appends again, b sees unread only for a.
TEST_F(StoreSyncTest, TheStatusSaysWhatWaitsOnEitherSide) {
    SyncStatus status = StoreSync::status(a.store(), folder);
    EXPECT_FALSE(status.joined);
    EXPECT_TRUE(status.devices.empty());
    a.record(0, "读书");
    b.record(5, "看书");
    a.sync(folder);
    b.sync(folder);
    a.sync(folder);
    a.record(1, "跑步");
    a.record(2, "散步");
    status = StoreSync::status(a.store(), folder);
    EXPECT_TRUE(status.joined);
    EXPECT_EQ(status.device, a.identity());
    EXPECT_EQ(status.folder, StoreSync::folderText(folder));
    EXPECT_EQ(status.waiting, 2);
    ASSERT_EQ(status.devices.size(), 2u);
    for (const SyncStatus::Device& device : status.devices) {
        EXPECT_EQ(device.ownDevice, device.id == a.identity());
        EXPECT_EQ(device.files, 1);
        EXPECT_FALSE(device.unread) << device.id;
    }
    a.sync(folder);
    status = StoreSync::status(b.store(), folder);
    for (const SyncStatus::Device& device : status.devices) EXPECT_EQ(device.unread, device.id == a.identity());
    EXPECT_FALSE(StoreSync::status(b.store(), home.root() / "not-there").folderFound);
}

// A valid text needs date, time and a ±hhmm offset with nothing after. The first three are one
// instant: 11:04:05 +0800 minus 8 h is 03:04:05 UTC. Impossible dates or hours, a missing offset,
// a trailing space, empty text and a date before 1970 give none.
TEST(SyncJournalTest, ALastModifyTextGivesItsInstant) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"2014-05-01 03:04:05 +0000", 1'398'913'445},
        {"2014-05-01 11:04:05 +0800", 1'398'913'445},
        {"2014-04-30 22:34:05 -0430", 1'398'913'445},
        {"2024-02-29 00:00:00 +0000", 1'709'164'800},
        {"2023-02-29 00:00:00 +0000", std::nullopt},
        {"2014-13-01 03:04:05 +0000", std::nullopt},
        {"2014-05-01 24:04:05 +0000", std::nullopt},
        {"2014-05-01 03:04:05", std::nullopt},
        {"2014-05-01 03:04:05 +0000 ", std::nullopt},
        {"", std::nullopt},
        {"1960-01-01 00:00:00 +0000", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SyncJournal::lastModifySeconds(c.text), c.seconds) << c.text;
}

// monthOf takes milliseconds since 1970, with the month boundary at UTC midnight.
// 1'764'547'200'000 ms is 1 December 2025 00:00 UTC, so one millisecond earlier still falls in
// November.
TEST(SyncJournalTest, AChangeGoesToTheFileOfItsMonth) {
    EXPECT_EQ(SyncJournal::monthOf(0), "1970-01");
    EXPECT_EQ(SyncJournal::monthOf(1'764'547'199'999), "2025-11");
    EXPECT_EQ(SyncJournal::monthOf(1'764'547'200'000), "2025-12");
}

// Each of 100 fresh identities must pass isDeviceIdentity and differ from every one before it.
TEST(SyncJournalTest, DeviceIdentitiesAreNewEachTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = SyncJournal::newDeviceIdentity();
        EXPECT_TRUE(isDeviceIdentity(id)) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

}  // namespace
}  // namespace tolvane::model
