#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/HybridClock.h"
#include "model/SyncChange.h"
#include "model/SyncMerge.h"

namespace tolvane::model {

class EventStore;

// The store's side of sync, in tables of its own beside `event` and `target`:
//
//   sync_device  the device identity, where it was made (machine and store
//                file), the hybrid clock's last stamp and the sync folder
//   sync_outbox  changes waiting to be appended to this device's journal
//   sync_slot    per slot start: the stamp of the change the store holds
//   sync_goal    per goal (device and number): the local goalId and the stamp
//   sync_file    per journal file: how far it has been read, and for the
//                files this device writes, how long it made them
//
// Every statement on those tables is here, run on the store's own connection
// under its lock; `event` and `target` are read and written only through the
// store. A store that has never synced has none of these tables and behaves
// as one without sync: recording a change does nothing until join().
//
// What the store caches of the tables (the identity, the clock) lives for one
// transaction: another program may sync the same file in between.
class SyncJournal {
public:
    using WallClock = std::function<std::int64_t()>;

    explicit SyncJournal(EventStore& store);
    SyncJournal(const SyncJournal&) = delete;
    SyncJournal& operator=(const SyncJournal&) = delete;

    // The wall clock the stamps of this store's changes are read from (the
    // system's, in milliseconds); tests give each store a clock of its own.
    void setWallClock(WallClock clock);

    // Whether the store takes part in sync.
    bool joined();
    // Makes the store take part: the tables, a new identity, and everything
    // already stored put out as changes (a record stamped with the time of its
    // last save, so that the newest save of a slot wins when two stores that
    // recorded before they synced meet). Answers whether it joined just now.
    // Inside the caller's transaction.
    bool join();

    // --- what the store's writes record, inside the write's transaction ---

    // A slot's state after a write: Written with all its texts, or Removed.
    void recordSlot(const SlotChange& change);
    // A goal's state after a write, by its local goalId.
    void recordGoal(const Goal& goal);
    void recordGoalRemoved(std::string_view goalId);

    // --- identity ---

    // This device's identity; empty before join().
    std::string device();
    // A store copied to another machine, or restored from a backup, is no
    // longer the only writer of its device's files: it takes a new identity
    // of its own. Answers whether it did.
    bool keepIdentityOwn();
    // Takes a new identity: what this store writes from now on goes to files of its own.
    void takeNewIdentity();

    // --- the folder and the positions in its files ---

    // The folder the store's journal goes to; empty before the first sync.
    std::string folder();
    void setFolder(std::string_view folder);

    struct FilePosition {
        std::uint64_t position = 0;  // bytes read
        std::uint64_t tail = 0;      // digest of the last line read
        std::uint64_t tailLength = 0;
        std::optional<std::uint64_t> written;  // for a file this device writes: its length after the last append
    };
    // Every journal file read so far ("DEVICE/NAME.jsonl"), in one read.
    std::unordered_map<std::string, FilePosition> positions();
    void savePosition(std::string_view file, const FilePosition& position);
    void forgetPositions();

    // --- merging ---

    // The local identifiers of new rows: counted on from the preferences'
    // counters inside the transaction, by the store's allocation.
    struct Counters {
        long long events = 0;
        long long goals = 0;
    };
    // Lays a winner over the store when it is newer than what the store holds
    // for its slot or goal: updates the slot's rows keeping their eventId,
    // inserts a row with a new identifier, or removes it. Answers whether the
    // store changed. Nothing of it is journaled again: it is already in a
    // journal.
    bool apply(const SyncMerge::Winner& winner, Counters& counters);
    // Every later stamp of this device sorts after `remote`.
    void observe(const SyncStamp& remote);

    // Puts the whole record out again, each slot and goal with the stamp it
    // holds: for a new sync folder, which has none of it.
    void publishWholeState();

    // --- the outbox ---

    struct OutboxLine {
        std::int64_t sequence = 0;
        std::string month;  // "2026-12": the file it goes to
        std::string line;
    };
    std::vector<OutboxLine> outbox();
    // How many changes wait to be sent.
    std::int64_t waiting();
    // Takes the lines of a month's file out, up to a sequence, once they are on disk.
    void removeOutboxLines(std::string_view month, std::int64_t throughSequence);

    // --- the store's transactions ---

    // Called by the store as a transaction begins, ends or is rolled back.
    void transactionBegins();
    void beforeCommit();
    void rolledBack();

    // "2026-12": the month (UTC) of a wall time in milliseconds.
    static std::string monthOf(std::int64_t wallMilliseconds);
    // A new random device identity.
    static std::string newDeviceIdentity();
    // Seconds since 1970 of a lastmodify text ("2014-05-01 03:04:05 +0000").
    static std::optional<std::int64_t> lastModifySeconds(std::string_view text);

private:
    struct Device {
        std::string id;
        std::string machine;
        std::string storeFile;
    };

    void forget();
    std::optional<Device> loadDevice();
    HybridClock& clock();
    void saveClock();
    void putOut(const JournalEntry& entry);
    std::string whereMade() const;
    std::string storeFileIdentity() const;
    void storeWinner(const SyncMerge::Winner& winner, std::string_view goalId);
    std::optional<SyncVersion> heldSlot(Moment start);
    bool applySlot(const SlotChange& slot, Counters& counters);
    bool applyGoal(const GoalChange& goal, std::optional<std::string>& goalId, Counters& counters);
    std::optional<GoalKey> goalKeyOf(std::string_view goalId);
    void recordGoalChange(std::string_view goalId, GoalChange change);
    void stampAndPutOut(JournalEntry entry, std::string_view goalId);

    EventStore& store_;
    WallClock wallClock_;
    // Known for the running transaction only.
    std::optional<bool> joined_;
    std::optional<Device> device_;
    std::optional<HybridClock> clock_;
    bool identityChecked_ = false;
    bool clockToSave_ = false;
};

}  // namespace tolvane::model
