#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/SyncFolder.h"

namespace tolvane::platform {
class Preferences;
}

namespace tolvane::model {

class EventStore;

// What one sync did.
struct SyncReport {
    enum class Outcome {
        Done,
        FolderMissing,      // the sync folder is not there (a disk not mounted?): nothing was done
        StoreInsideFolder,  // the store itself lies in the sync folder: nothing was done
        SendingFailed,      // changes were taken in, but this device's journal could not be written
    };
    Outcome outcome = Outcome::Done;
    bool joinedNow = false;    // the store took part for the first time
    bool newIdentity = false;  // the store was copied or restored, or the folder is new to it: it took an identity of its own
    int slotsChanged = 0;      // slots recorded, updated or cleared by changes from elsewhere
    int goalsChanged = 0;      // goals added, changed or deleted by changes from elsewhere
    int changesRead = 0;       // changes read from the journals (those already known included)
    int sent = 0;              // changes of this store appended to its journal
    int filesRead = 0;         // journal files that had something new
    int damagedLines = 0;      // whole lines that held no change
    bool storeWritten = false; // whether the sync wrote to the store at all

    struct SkippedFile {
        std::string file;  // "DEVICE/NAME.jsonl"
        SyncFolder::ReadOutcome why = SyncFolder::ReadOutcome::NotAJournal;
        int version = 0;     // for a newer version
        std::string reason;  // for an unreadable file
    };
    std::vector<SkippedFile> skipped;
    std::string sendingFailure;  // for SendingFailed

    // Whether what the store shows changed: a screen showing it loads again.
    bool changedRecord() const { return slotsChanged > 0 || goalsChanged > 0; }
};

// Where a store stands with sync, for a person to read.
struct SyncStatus {
    bool joined = false;
    std::string device;  // this store's identity
    std::string folder;  // the folder its journal went to last
    std::int64_t waiting = 0;  // changes made here and not yet sent

    // A device with journal files in the folder.
    struct Device {
        std::string id;
        int files = 0;
        bool ownDevice = false;
        bool unread = false;  // something in its files the store has not taken in yet
    };
    bool folderFound = false;
    std::vector<Device> devices;
};

// One sync of a store with a sync folder: every journal in the folder read
// from where the last sync stopped and merged into the store, then this
// store's waiting changes appended to its own journal there.
//
// The files are read without holding the store; what they bring, the new
// positions in them and the changes sent go in in one transaction (a few for
// thousands of changes), and a sync that finds nothing new and has nothing to
// send writes nothing at all.
// Throws StoreError when the store refuses.
class StoreSync {
public:
    // The most changes from elsewhere one transaction lays over the store.
    static constexpr std::size_t kWinnersPerTransaction = 8192;

    StoreSync(EventStore& store, std::filesystem::path folder, platform::Preferences& preferences);

    SyncReport run();

    // The folder a sync goes through: `given`, else TOLVANE_SYNC_FOLDER when
    // it is set, else the one the store went through last; none when nothing
    // names one.
    static std::optional<std::filesystem::path> chosenFolder(EventStore& store,
                                                             const std::optional<std::filesystem::path>& given);
    // The folder as the store remembers it: absolute, without links.
    static std::string folderText(const std::filesystem::path& folder);
    // Whether the store's file lies inside the folder.
    static bool storeInside(EventStore& store, const std::filesystem::path& folder);

    static SyncStatus status(EventStore& store, const std::optional<std::filesystem::path>& folder);

private:
    void sendOut(SyncReport& report);

    EventStore& store_;
    SyncFolder folder_;
    platform::Preferences& preferences_;
};

}  // namespace tolvane::model
