#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "model/SyncLine.h"
#include "SyncDevice.h"
#include "support/TestHome.h"
#include "SyncDevice.h"

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using testsupport::SyncDevice;

constexpr std::int64_t kNine = 1'796'090'400;  // a slot's start
constexpr std::int64_t kHalfPastNine = kNine + 1800;

class StoreSyncTest : public ::testing::Test {
protected:
    StoreSyncTest() : folder(home.root() / "Sync"), a(home.root() / "a"), b(home.root() / "b") {
        fs::create_directories(folder);
    }

    std::string identity(SyncDevice& device) { return device.rows("SELECT device FROM sync_device")[0][0]; }
    std::vector<std::string> names(SyncDevice& device) {
        std::vector<std::string> result;
        for (const auto& row : device.rows("SELECT name FROM event ORDER BY CAST(start AS INTEGER)"))
            result.push_back(row[0]);
        return result;
    }
    std::string schema(SyncDevice& device) {
        std::string text;
        for (const auto& row : device.rows("SELECT name, sql FROM sqlite_master WHERE name NOT LIKE '%sync%' ORDER BY name"))
            text += row[0] + ": " + row[1] + "\n";
        return text;
    }

    testsupport::TestHome home;
    fs::path folder;
    SyncDevice a, b;
};

TEST_F(StoreSyncTest, AStoreThatNeverSyncsIsLeftAsItWas) {
    const std::string before = schema(a);
    a.record(kNine, "读书");
    EXPECT_EQ(a.count("SELECT count(*) FROM sqlite_master WHERE name LIKE 'sync%'"), 0);
    a.sync(folder);
    // Joining adds tables of its own and leaves event and target as they were.
    EXPECT_EQ(schema(a), before);
    EXPECT_GT(a.count("SELECT count(*) FROM sqlite_master WHERE name LIKE 'sync%'"), 0);
}

TEST_F(StoreSyncTest, WhatWasRecordedBeforeJoiningArrivesElsewhere) {
    a.record(kNine, "读书");
    a.record(kHalfPastNine, "跑步");
    const std::string goal = a.addGoal("Run 10 km");
    a.editGoal(goal, "Run 10 km", GoalState::Achieved);
    SyncReport first = a.sync(folder);
    EXPECT_TRUE(first.joinedNow);
    EXPECT_EQ(first.sent, 3);
    SyncReport second = b.sync(folder);
    EXPECT_EQ(second.slotsChanged, 2);
    EXPECT_EQ(second.goalsChanged, 1);
    EXPECT_EQ(b.content(), a.content());
}

TEST_F(StoreSyncTest, RemoteChangesUpdateInPlaceInsertWithTheCounterAndDelete) {
    a.sync(folder);
    b.record(kNine, "旧的");
    b.preferences().set("countPage", platform::Value(std::int64_t{40}));
    b.sync(folder);
    const std::string idOfNine = b.rows("SELECT eventId FROM event")[0][0];

    a.wall += 10'000;
    a.record(kNine, "新的");
    a.record(kHalfPastNine, "跑步");
    a.sync(folder);
    const SyncReport report = b.sync(folder);
    EXPECT_EQ(report.slotsChanged, 2);
    EXPECT_EQ(names(b), (std::vector<std::string>{"新的", "跑步"}));
    EXPECT_EQ(b.rows("SELECT eventId FROM event WHERE start = '" + std::to_string(kNine) + "'")[0][0], idOfNine);
    EXPECT_EQ(b.rows("SELECT eventId FROM event WHERE start = '" + std::to_string(kHalfPastNine) + "'")[0][0], "41");
    EXPECT_EQ(b.preferences().integer("countPage"), 41);

    a.wall += 10'000;
    a.clear(kNine);
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(names(b), (std::vector<std::string>{"跑步"}));
    EXPECT_EQ(b.content(), a.content());
}

TEST_F(StoreSyncTest, TheSameSlotEditedOnBothWhileApartConvergesOnTheNewer) {
    a.sync(folder);
    b.sync(folder);
    a.wall = 2'000'000'000'000;
    b.wall = 2'000'000'005'000;
    a.record(kNine, "A 的");
    b.record(kNine, "B 的");
    a.sync(folder);
    b.sync(folder);
    a.sync(folder);
    EXPECT_EQ(names(a), (std::vector<std::string>{"B 的"}));
    EXPECT_EQ(a.content(), b.content());
}

TEST_F(StoreSyncTest, AChangeMadeAfterSeeingAnotherWinsWithAClockBehind) {
    a.sync(folder);
    b.sync(folder);
    a.wall = 1'000'000'000'000;  // a clock far behind b's
    b.wall = 2'000'000'000'000;
    b.record(kNine, "B 的");
    b.sync(folder);
    a.sync(folder);
    EXPECT_EQ(names(a), (std::vector<std::string>{"B 的"}));
    a.record(kNine, "A 看过之后");
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(names(b), (std::vector<std::string>{"A 看过之后"}));
    EXPECT_EQ(a.content(), b.content());
}

TEST_F(StoreSyncTest, GoalsKeepTheirIdentityAcrossStoresWhateverTheirLocalNumbers) {
    a.sync(folder);
    b.preferences().set("pageMark", platform::Value(std::int64_t{10}));
    b.addGoal("B 自己的");
    b.sync(folder);
    const std::string goal = a.addGoal("Run 10 km");
    a.sync(folder);
    b.sync(folder);
    const std::string onB = b.rows("SELECT goalId FROM target WHERE goalTitle = 'Run 10 km'")[0][0];
    EXPECT_EQ(onB, "12");
    // Edited where it arrived, the change goes back to the goal it came from.
    b.wall += 1000;
    b.editGoal(onB, "Run 21 km", GoalState::Achieved);
    b.sync(folder);
    a.sync(folder);
    EXPECT_EQ(a.rows("SELECT goalTitle, isAchieve FROM target WHERE goalId = '" + goal + "'"),
              (std::vector<std::vector<std::string>>{{"Run 21 km", "1"}}));
    a.wall += 5000;
    a.deleteGoal(goal);
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(b.count("SELECT count(*) FROM target"), 1);
    EXPECT_EQ(a.content(), b.content());
}

TEST_F(StoreSyncTest, ASecondSyncReadsOnlyWhatIsNew) {
    a.sync(folder);
    for (int i = 0; i < 20; ++i) a.record(kNine + 1800 * i, "事项" + std::to_string(i));
    a.sync(folder);
    EXPECT_EQ(b.sync(folder).changesRead, 20);
    a.wall += 1000;
    a.record(kNine, "改");
    a.sync(folder);
    const SyncReport report = b.sync(folder);
    EXPECT_EQ(report.changesRead, 1);
    EXPECT_EQ(report.slotsChanged, 1);
    EXPECT_EQ(b.sync(folder).changesRead, 0);
}

TEST_F(StoreSyncTest, AJournalOfANewerVersionIsReportedAndSkipped) {
    a.record(kNine, "读书");
    a.sync(folder);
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

TEST_F(StoreSyncTest, ConflictCopiesMergeToTheSameStore) {
    a.sync(folder);
    a.record(kNine, "一");
    a.sync(folder);
    const std::string file = identity(a) + "/" + fs::directory_iterator(folder / identity(a))->path().filename().string();
    fs::copy_file(folder / file, folder / (file.substr(0, file.size() - 6) + ".sync-conflict-20261201-120000-ABCDEFG.jsonl"));
    b.sync(folder);
    EXPECT_EQ(b.content(), a.content());
}

TEST_F(StoreSyncTest, ACopyOfTheStoreTakesAnIdentityOfItsOwn) {
    a.record(kNine, "读书");
    a.sync(folder);
    a.close();
    const fs::path copyFolder = home.root() / "copy";
    fs::create_directories(copyFolder);
    fs::copy_file(a.storePath(), copyFolder / "MOVA.sqlite");
    a.open();

    // The original goes on writing its files; the copy must not write there.
    a.wall += 1000;
    a.record(kHalfPastNine, "原来的");
    a.sync(folder);
    SyncDevice copy(home.root() / "copy-device");
    copy.close();
    fs::remove(copy.storePath());
    fs::copy_file(copyFolder / "MOVA.sqlite", copy.storePath());
    copy.open();
    copy.wall = a.wall + 1000;
    copy.record(kNine, "副本的");
    copy.sync(folder);
    EXPECT_NE(identity(copy), identity(a));
    a.sync(folder);
    b.sync(folder);
    EXPECT_EQ(names(a), (std::vector<std::string>{"副本的", "原来的"}));
    EXPECT_EQ(copy.content(), a.content());
    EXPECT_EQ(b.content(), a.content());
}

TEST_F(StoreSyncTest, AStoreRestoredInPlaceFromABackupNoticesItsFilesGrewWithoutIt) {
    a.record(kNine, "读书");
    a.sync(folder);
    a.close();
    const std::string backup = testsupport::fileBytes(a.storePath());
    a.open();
    a.wall += 1000;
    a.record(kHalfPastNine, "备份之后");
    a.sync(folder);
    const std::string before = identity(a);

    // Restored over the same file: same machine, same inode.
    a.close();
    std::ofstream(a.storePath(), std::ios::binary | std::ios::trunc) << backup;
    a.open();
    a.wall += 1000;
    a.record(kNine + 3600, "恢复之后");
    const SyncReport report = a.sync(folder);
    EXPECT_TRUE(report.newIdentity);
    EXPECT_NE(identity(a), before);
    // What was written after the backup came back from the journal.
    EXPECT_EQ(names(a), (std::vector<std::string>{"读书", "备份之后", "恢复之后"}));
    b.sync(folder);
    EXPECT_EQ(b.content(), a.content());
}

TEST_F(StoreSyncTest, AnotherFolderGetsTheWholeRecord) {
    a.record(kNine, "读书");
    a.sync(folder);
    a.wall += 1000;
    a.clear(kNine);
    a.record(kHalfPastNine, "跑步");
    a.sync(folder);
    const fs::path other = home.root() / "Other";
    fs::create_directories(other);
    a.sync(other);
    b.record(kNine, "B 的旧记录");
    b.wall = 1;  // older than everything a did
    b.sync(other);
    EXPECT_EQ(b.content(), a.content());
}

TEST_F(StoreSyncTest, AMissingFolderIsReportedAndNothingIsMade) {
    a.record(kNine, "读书");
    const SyncReport report = a.sync(home.root() / "not-mounted");
    EXPECT_EQ(report.outcome, SyncReport::Outcome::FolderMissing);
    EXPECT_FALSE(fs::exists(home.root() / "not-mounted"));
    EXPECT_EQ(a.count("SELECT count(*) FROM sqlite_master WHERE name LIKE 'sync%'"), 0);
}

TEST_F(StoreSyncTest, SomethingInThePlaceOfTheDeviceFolderMakesTheStoreWriteElsewhere) {
    a.sync(folder);
    a.record(kNine, "读书");
    // The device's folder is a file: nothing can be appended there.
    const fs::path device = folder / identity(a);
    fs::remove_all(device);
    std::ofstream(device) << "in the way";
    const SyncReport report = a.sync(folder);
    EXPECT_EQ(report.outcome, SyncReport::Outcome::Done);
    EXPECT_TRUE(report.newIdentity);
    EXPECT_EQ(testsupport::fileBytes(device), "in the way");
    b.sync(folder);
    EXPECT_EQ(names(b), (std::vector<std::string>{"读书"}));
}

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

TEST(SyncJournalTest, AChangeGoesToTheFileOfItsMonth) {
    EXPECT_EQ(SyncJournal::monthOf(0), "1970-01");
    EXPECT_EQ(SyncJournal::monthOf(1'764'547'199'999), "2025-11");
    EXPECT_EQ(SyncJournal::monthOf(1'764'547'200'000), "2025-12");
}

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
