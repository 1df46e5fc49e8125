/*
 * Runs a sync in a child process, kills it once its journal append has begun, and checks that the
 * next sync finishes the work without losing a change. Each round records 20000 more slots on
 * device `a`, notes the size of its journal folder, spawns `SYNC_CHILD` on a's store, preferences
 * and the sync folder, and polls until the child exits, the journal grows, or 60 seconds pass.
 * After the kill, `a` syncs again and must end Done with nothing waiting, every slot recorded so
 * far must be found in the journals, and device `b` must then hold exactly what `a` holds.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "model/SyncFolder.h"
#include "support/TestHome.h"
#include "SyncDevice.h"

// Handed to `posix_spawn` so the child runs with the same environment as the test.
extern char** environ;

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using testsupport::SyncDevice;

// The bytes of a device's journal files, all together.
std::uintmax_t journalBytes(const fs::path& deviceFolder) {
    // The `error_code` forms keep a missing folder, or a file changing while the child writes,
    // from throwing during polling.
    std::uintmax_t bytes = 0;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(deviceFolder, error)) bytes += file.file_size(error);
    return bytes;
}

// The slot starts a folder's journals hold.
std::set<Moment> journaledSlots(const fs::path& folder) {
    std::set<Moment> starts;
    // Reads each journal file from its start and keeps the start of every slot change; entries of
    // other kinds are ignored.
    SyncFolder sync(folder);
    for (const std::string& file : sync.journalFiles())
        sync.read(file, std::nullopt, [&](JournalEntry&& entry) {
            if (const auto* slot = std::get_if<SlotChange>(&entry.change)) starts.insert(slot->start);
        });
    return starts;
}

TEST(SyncCrashTest, ASyncKilledPartWayThroughItsAppendLosesNothing) {
    testsupport::TestHome home;
    testsupport::ZoneScope zone("UTC");
    const fs::path folder = home.root() / "Sync";
    fs::create_directories(folder);
    SyncDevice a(home.root() / "a"), b(home.root() / "b");
    // The first sync gives `a` its device folder in the sync folder, whose growth the rounds
    // watch.
    a.sync(folder);
    const fs::path deviceFolder = folder / a.identity();

    int recorded = 0;
    for (int round = 0; round < 4; ++round) {
        // Enough waiting changes that appending them takes many writes.
        const int count = 20000;
        a.recordMany(recorded, count, "第" + std::to_string(round) + "轮");
        recorded += count;
        // Any growth past this size means the child has started appending.
        const std::uintmax_t before = journalBytes(deviceFolder);

        // Arguments in the order the sync child expects: its own path, then store, preferences and
        // folder.
        std::vector<std::string> words = {SYNC_CHILD, a.storePath().string(),
                                          (home.root() / "a" / "tolvane.plist").string(), folder.string()};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, SYNC_CHILD, nullptr, nullptr, argv.data(), environ), 0);
        // Killed as soon as its append has begun (or at the latest when it ends by itself).
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        bool ended = false;
        // Yields between checks so polling does not starve the child; if the limit passes first,
        // the child is killed anyway.
        while (std::chrono::steady_clock::now() < limit) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                ended = true;
                break;
            }
            if (journalBytes(deviceFolder) > before) break;
            std::this_thread::yield();
        }
        if (!ended) {
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
        const std::uintmax_t atKill = journalBytes(deviceFolder);
        std::printf("round %d: killed with %ju of the append's bytes written%s\n", round,
                    static_cast<std::uintmax_t>(atKill - before), ended ? " (it had ended)" : "");

        // The next sync finishes what the killed one began.
        const SyncReport report = a.sync(folder);
        EXPECT_EQ(report.outcome, SyncReport::Outcome::Done);
        EXPECT_EQ(a.store().journal().waiting(), 0);
        const std::set<Moment> journaled = journaledSlots(folder);
        // Stops at the first missing slot, so one loss does not produce thousands of failures.
        for (int i = 0; i < recorded; ++i)
            if (!journaled.count(testsupport::slotStart(i))) {
                ADD_FAILURE() << "round " << round << ": slot " << i << " is missing from the journal";
                break;
            }
        // `b` reads the journals, which now include what the killed append left behind, and must
        // end with the same content and every event.
        b.sync(folder);
        EXPECT_EQ(b.content(), a.content()) << "round " << round;
        EXPECT_EQ(b.store().allEvents().size(), static_cast<std::size_t>(recorded));
    }
}

}  // namespace
}  // namespace tolvane::model
