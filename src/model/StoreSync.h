#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/SyncFolder.h"
#include "model/SyncJournal.h"

struct sqlite3;

namespace tolvane::platform {
class Preferences;
}

namespace tolvane::model {

// What one sync did.
struct SyncReport {
    enum class Outcome {
        Done,
        FolderMissing,   // the sync folder is not there (a disk not mounted?): nothing was done
        SendingFailed,   // changes were taken in, but this device's journal could not be written
    };
    Outcome outcome = Outcome::Done;
    bool joinedNow = false;    // the store took part for the first time
    bool newIdentity = false;  // the store was copied or restored and took an identity of its own
    int slotsChanged = 0;      // slots recorded, updated or cleared by changes from elsewhere
    int goalsChanged = 0;      // goals added, changed or deleted by changes from elsewhere
    int changesRead = 0;       // changes read from the journals (those already known included)
    int sent = 0;              // changes of this store appended to its journal
    int filesRead = 0;         // journal files that had something new
    int damagedLines = 0;      // whole lines that held no change

    struct SkippedFile {
        std::string file;  // "DEVICE/NAME.jsonl"
        SyncFolder::ReadOutcome why = SyncFolder::ReadOutcome::NotAJournal;
        int version = 0;     // for a newer version
        std::string reason;  // for an unreadable file
    };
    std::vector<SkippedFile> skipped;
    std::string sendingFailure;  // for SendingFailed
};

// One sync of a store with a sync folder: every journal in the folder read
// from where the last sync stopped and merged into the store, then this
// store's waiting changes appended to its own journal there.
//
// Takes the store's connection and runs its own transactions on it (the store
// must not be inside one); each waits for the store's other writers. Throws
// StoreError when the store refuses.
class StoreSync {
public:
    StoreSync(sqlite3* db, std::filesystem::path folder, platform::Preferences& preferences,
              SyncJournal::WallClock wallClock = HybridClock::systemMilliseconds);

    SyncReport run();

    // The merge and the append, each one transaction, for callers that want
    // them apart (the tests, to stop between them).
    void takeIn(SyncReport& report);
    void sendOut(SyncReport& report);

private:
    // Runs `work` inside BEGIN IMMEDIATE … COMMIT; rolls back when it throws.
    template <typename Work>
    void transaction(Work&& work);

    sqlite3* db_;
    SyncFolder folder_;
    platform::Preferences& preferences_;
    SyncJournal::WallClock wallClock_;
};

}  // namespace tolvane::model
