/*
 * These tests run the built program as a separate process, with two homes (a and b) that each hold
 * their own store and one shared folder between them. The fixture fixes the time zone, clears
 * TOLVANE_SYNC_FOLDER and creates the folder. Every run goes through runIn, which points
 * TOLVANE_HOME at the chosen home first. The tests check sync in both directions, which folder
 * wins when several are named, the text and JSON of --status, the refusals with their exit
 * statuses, and the warning about a store kept in step by Syncthing.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/JsonReader.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ProgramOutcome;

// `tolvane sync` run as the real program: two homes (two machines' stores)
// and one folder that both reach, as a USB stick or a folder kept in step
// would give them.
class SyncCommand : public ::testing::Test {
protected:
    // The fixed TZ and the cleared TOLVANE_SYNC_FOLDER reach the program because runIn relies on
    // the environment being passed down. This keeps local times and folder choice independent of
    // the machine running the tests.
    SyncCommand() : folder(home.root() / "Shared"), a(home.root() / "a"), b(home.root() / "b") {
        ::setenv("TZ", "Asia/Shanghai", 1);
        ::unsetenv("TOLVANE_SYNC_FOLDER");
        fs::create_directories(folder);
    }
    // setenv is process-wide, so an assertion that returns between a test's setenv and its
    // unsetenv would otherwise leak the folder into the next test.
    ~SyncCommand() override { ::unsetenv("TOLVANE_SYNC_FOLDER"); }

    // TOLVANE_HOME stays set after the call, so each run must name its home again rather than rely
    // on the previous one.
    static Outcome runIn(const fs::path& root, std::vector<std::string> words) {
        ::setenv("TOLVANE_HOME", root.c_str(), 1);
        return testsupport::runProgram(std::move(words), root);
    }
    // It matches a substring, so lines with a varying part, such as the device name, can be
    // checked by their fixed parts.
    static bool says(const Outcome& outcome, const std::string& text) {
        return outcome.out.find(text) != std::string::npos;
    }
    // The tables of a home's store, as another program would see them.
    static std::vector<std::string> tables(const fs::path& root) {
        std::vector<std::string> names;
        sqlite3* db = nullptr;
        // The store is opened read-only so that listing it never creates or changes it. If the
        // open fails, the list is empty.
        if (sqlite3_open_v2((root / "Documents" / "MOVA.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            // sqlite_master holds indexes and triggers as well as tables, so the "sync_" check
            // below covers every schema object.
            sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master ORDER BY name", -1, &query, nullptr);
            while (sqlite3_step(query) == SQLITE_ROW)
                names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
            sqlite3_finalize(query);
        }
        // Close runs whether or not the open succeeded, because a failed open can still leave a
        // handle to free.
        sqlite3_close(db);
        return names;
    }

    testsupport::TestHome home;
    fs::path folder, a, b;
};

// The range 9:00–10:00 fills two half-hour slots, which is why the first sync reports two changes
// sent.
TEST_F(SyncCommand, WhatOneRecordsTheOtherShowsAndEditsDeletesAndGoalsGoBothWays) {
    ASSERT_EQ(runIn(a, {"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作", "--location", "图书馆"}).status, 0);
    Outcome sent = runIn(a, {"sync", "--folder", folder.string()});
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_TRUE(says(sent, "synced with " + fs::canonical(folder).string() + "\n")) << sent.out;
    EXPECT_TRUE(says(sent, "this store now takes part in sync, as device ")) << sent.out;
    EXPECT_TRUE(says(sent, "changes sent out: 2\n")) << sent.out;
    EXPECT_EQ(sent.err, "");

    // The other machine names the folder through the environment.
    ::setenv("TOLVANE_SYNC_FOLDER", folder.c_str(), 1);
    // b has recorded nothing, so it reads a's two changes and sends none.
    Outcome taken = runIn(b, {"sync"});
    ::unsetenv("TOLVANE_SYNC_FOLDER");
    ASSERT_EQ(taken.status, 0) << taken.err;
    EXPECT_TRUE(says(taken, "taken in: slots changed 2, goals changed 0 (changes read: 2)\n")) << taken.out;
    EXPECT_TRUE(says(taken, "changes sent out: 0\n")) << taken.out;
    const Outcome day = runIn(b, {"day", "2026-05-04", "--json"});
    EXPECT_NE(day.out.find("\"location\":\"图书馆\",\"name\":\"读书\""), std::string::npos) << day.out;

    // Back the other way, the folder remembered on both.
    ASSERT_EQ(runIn(b, {"record", "2026-05-04", "9:30", "10:00", "写作", "强迫工作"}).status, 0);
    ASSERT_EQ(runIn(b, {"goal", "add", "2026-06-01", "Run 10 km"}).status, 0);
    ASSERT_EQ(runIn(b, {"delete", "2026-05-04", "9:00", "9:30"}).status, 0);
    // The three changes are the 9:30 slot rewritten, the new goal, and the 9:00 slot removed. When
    // a takes them in, it counts 2 slot changes and 1 goal.
    sent = runIn(b, {"sync"});
    EXPECT_TRUE(says(sent, "changes sent out: 3\n")) << sent.out;
    taken = runIn(a, {"sync"});
    EXPECT_TRUE(says(taken, "taken in: slots changed 2, goals changed 1 (changes read: 3)\n")) << taken.out;
    EXPECT_EQ(runIn(a, {"day", "2026-05-04"}).out, runIn(b, {"day", "2026-05-04"}).out);
    EXPECT_NE(runIn(a, {"goals"}).out.find("Run 10 km"), std::string::npos);
    EXPECT_EQ(runIn(a, {"export"}).out.size(), runIn(b, {"export"}).out.size());

    // A sync with nothing new says so.
    const Outcome idle = runIn(a, {"sync"});
    // After both sides have exchanged everything, a fourth sync reads nothing and sends nothing.
    EXPECT_TRUE(says(idle, "taken in: slots changed 0, goals changed 0 (changes read: 0)\nchanges sent out: 0\n")) << idle.out;
}

// The folder given by --folder is remembered. TOLVANE_SYNC_FOLDER then names another, empty
// folder, which wins, and a sends its whole record there again: the same two slots.
TEST_F(SyncCommand, TheEnvironmentOverridesTheRememberedFolderAndAnotherFolderGetsTheWholeRecord) {
    ASSERT_EQ(runIn(a, {"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"}).status, 0);
    ASSERT_EQ(runIn(a, {"sync", "--folder", folder.string()}).status, 0);
    const fs::path other = home.root() / "Other";
    fs::create_directories(other);
    ::setenv("TOLVANE_SYNC_FOLDER", other.c_str(), 1);
    const Outcome elsewhere = runIn(a, {"sync"});
    ::unsetenv("TOLVANE_SYNC_FOLDER");
    // Folders are reported in canonical form, so the expected text resolves the path the same way.
    EXPECT_TRUE(says(elsewhere, "synced with " + fs::canonical(other).string() + "\n")) << elsewhere.out;
    EXPECT_TRUE(says(elsewhere, "as device ")) << elsewhere.out;
    EXPECT_TRUE(says(elsewhere, "changes sent out: 2\n")) << elsewhere.out;
    // --folder over both.
    const Outcome given = runIn(a, {"sync", "--folder", folder.string(), "--json"});
    EXPECT_NE(given.out.find("\"folder\":\"" + fs::canonical(folder).string() + "\""), std::string::npos)
        << given.out;
}

// Before any sync there is no folder and no device. Later, a syncs, b syncs, and a records one
// more slot, which is the single change left waiting on a.
TEST_F(SyncCommand, TheStatusSaysTheFolderTheDeviceAndWhatWaits) {
    Outcome status = runIn(a, {"sync", "--status"});
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(status.out,
              "sync folder: none (tolvane sync --folder DIR sets one)\n"
              "this device: none yet (the first sync makes one)\n"
              "waiting to be sent: 0 changes\n");
    ASSERT_EQ(runIn(a, {"record", "2026-05-04", "9:00", "9:30", "读书", "高效工作"}).status, 0);
    ASSERT_EQ(runIn(a, {"sync", "--folder", folder.string()}).status, 0);
    ASSERT_EQ(runIn(b, {"record", "2026-05-05", "9:00", "9:30", "读书", "高效工作"}).status, 0);
    ASSERT_EQ(runIn(b, {"sync", "--folder", folder.string()}).status, 0);
    ASSERT_EQ(runIn(a, {"record", "2026-05-04", "9:30", "10:00", "跑步", "休息放松"}).status, 0);

    status = runIn(a, {"sync", "--status", "--json"});
    ASSERT_EQ(status.status, 0) << status.err;
    const auto parsed = platform::JsonReader().read(status.out);
    ASSERT_TRUE(parsed.value && parsed.value->isMap()) << status.out;
    const platform::ValueMap& map = parsed.value->asMap();
    EXPECT_EQ(map.find("folder")->asString(), fs::canonical(folder).string());
    EXPECT_EQ(map.find("waiting")->asNumber().toInteger(), 1);
    const std::string device = map.find("device")->asString();
    // There are two devices, one for each home that has synced into the folder. Exactly one entry
    // is marked as this device.
    ASSERT_EQ(map.find("devices")->asArray().size(), 2u);
    for (const platform::Value& entry : map.find("devices")->asArray()) {
        const bool own = entry.asMap().find("device")->asString() == device;
        EXPECT_EQ(entry.asMap().find("thisDevice")->asBoolean(), own);
        // b's file arrived after a's last sync: not taken in yet.
        EXPECT_EQ(entry.asMap().find("unread")->asBoolean(), !own);
    }
    const Outcome text = runIn(a, {"sync", "--status"});
    EXPECT_TRUE(says(text, "this device: " + device + "\n")) << text.out;
    EXPECT_TRUE(says(text, "waiting to be sent: 1 changes\n")) << text.out;
    EXPECT_TRUE(says(text, "  " + device + " (this device): 1 journal file\n")) << text.out;
    EXPECT_TRUE(says(text, ": 1 journal file, with changes not yet taken in\n")) << text.out;
}

// Usage mistakes exit with 2 and refusals with 1. Each case must leave stdout empty and put its
// message on stderr. The folder is refused both when it is inside the home and when it is the home
// itself.
TEST_F(SyncCommand, RefusalsAndUsageErrorsHaveTheStatusesOfTheOtherCommands) {
    ASSERT_EQ(runIn(a, {"record", "2026-05-04", "9:00", "9:30", "读书", "高效工作"}).status, 0);
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string said;  // in standard error
    };
    const fs::path missing = home.root() / "not-mounted";
    const std::vector<Case> cases = {
        {{"sync"}, 2, "tolvane: no sync folder yet: give one with --folder DIR (or set TOLVANE_SYNC_FOLDER)\n"},
        {{"sync", "--folder", missing.string()},
         1,
         "tolvane: the sync folder " + missing.string() +
             " is not there (a disk not mounted?); nothing was synced\n"},
        {{"sync", "--folder", (a / "Documents").string()}, 1, " lies inside the sync folder "},
        {{"sync", "--folder", a.string()}, 1, " lies inside the sync folder "},
        {{"sync", "--folder"}, 2, "option --folder needs a value"},
        {{"sync", "--folder", ""}, 2, "--folder needs a folder"},
        {{"sync", "--fast"}, 2, "unknown option --fast"},
        {{"sync", "now"}, 2, "unexpected argument 'now'"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runIn(a, c.words);
        // The last word labels the failing case; for {"sync", "--folder"} that label is the option
        // itself.
        EXPECT_EQ(outcome.status, c.status) << c.words.back() << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << c.words.back() << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.words.back();
    }
    // None of them made the store take part, nor wrote anywhere.
    for (const std::string& table : tables(a)) EXPECT_EQ(table.find("sync_"), std::string::npos) << table;
    // A missing folder is reported, not created.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(folder));
}

// A .stfolder directory in a's home makes the program treat the home as a folder Syncthing keeps
// in step. Each of three commands must then warn on stderr exactly once and still succeed.
TEST_F(SyncCommand, AStoreInsideAFolderSyncthingKeepsInStepIsWarnedAboutOncePerCommand) {
    ASSERT_EQ(runIn(a, {"record", "2026-05-04", "9:00", "9:30", "读书", "高效工作"}).status, 0);
    const std::string plain = runIn(a, {"day", "2026-05-04"}).out;
    fs::create_directories(a / ".stfolder");
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"day", "2026-05-04"}, {"sync", "--status"}, {"goals"}}) {
        const Outcome outcome = runIn(a, words);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        const std::string warning = "tolvane: warning: the store " + (a / "Documents" / "MOVA.sqlite").string() +
                                    " lies inside " + a.string() + ", a folder Syncthing keeps in step;";
        const auto at = outcome.err.find(warning);
        EXPECT_NE(at, std::string::npos) << outcome.err;
        // The second search starts just past the first match, so it finds only a repeated warning.
        EXPECT_EQ(outcome.err.find(warning, at + 1), std::string::npos) << "said twice: " << outcome.err;
        if (words.front() == "day") {
            // The warning goes only to stderr, so day's output matches what it was before the
            // marker existed.
            EXPECT_EQ(outcome.out, plain);
        }
    }
    fs::remove(a / ".stfolder");
    // Once the marker is removed, the warning is gone and stderr is empty again.
    EXPECT_EQ(runIn(a, {"day", "2026-05-04"}).err, "");
}

}  // namespace
}  // namespace tolvane::cli
