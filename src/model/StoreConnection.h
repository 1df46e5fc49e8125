#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane::model {

// Owns the database file: seeds it from the application's resources the first
// time, opens it, and keeps one connection for the life of the process.
//
// Every store operation holds lock() from its open to its end, so operations
// from the main thread and from a background load never interleave. Each write
// is durable when it returns (synchronous writes). The connection follows the
// file: when the documents folder changes or the file is removed or replaced,
// the next operation opens (and if need be seeds) anew.
//
// The store keeps a write-ahead log (SQLite's WAL journal, MOVA.sqlite-wal and
// MOVA.sqlite-shm beside the file, or beside a link's target): a reader goes on
// reading what was committed while another program writes, however long that
// write takes (an import of years), and a writer waits for the other's write
// to end, as patience() says.
class StoreConnection {
public:
    StoreConnection() = default;
    // The store at one file, which must exist, rather than the one of the
    // documents folder in use.
    explicit StoreConnection(std::filesystem::path file);
    virtual ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    static constexpr std::string_view dbName() { return "MOVA.sqlite"; }
    // How long a statement waits for another program's write before it fails,
    // or, waiting on, says that it waits.
    static constexpr int kBusyMilliseconds = 5000;

    enum class Patience {
        // Up to kBusyMilliseconds, then the statement fails: for the window,
        // which must not freeze behind another program's long write.
        Bounded,
        // As long as the other write lasts, saying so in the log once it has
        // taken kBusyMilliseconds: for the command line, whose writes must not
        // fail because an import runs beside them.
        UntilDone,
    };
    Patience patience() const { return patience_; }
    void setPatience(Patience patience) { patience_ = patience; }
    static std::filesystem::path databasePath();
    // This connection's file: databasePath(), or the file it was made for.
    std::filesystem::path filePath() const;

    // Makes sure the file exists and is open as a store of events and goals.
    // The caller holds lock().
    bool ensureOpen();
    sqlite3* db() const { return db_; }

    // Why the last open failed; empty while the store is usable.
    std::string openError() const;

    // Ends the connection as quitting would; the next operation opens again.
    void closeConnection();

protected:
    std::recursive_mutex& lock() const { return mutex_; }
    // A prepared statement kept for the life of the connection, reset for reuse.
    // `sql` must be a string with static storage: it is the cache key.
    sqlite3_stmt* statement(const char* sql);

private:
    void closeLocked();
    bool stillCurrent(const std::filesystem::path& path) const;
    static int waitForOtherWriter(void* self, int attempt);
    static void keepWriteAheadLog(sqlite3* handle);
    static int afterCommit(void* self, sqlite3* handle, const char* database, int pages);

    mutable std::recursive_mutex mutex_;
    std::filesystem::path fixedFile_;
    sqlite3* db_ = nullptr;
    std::filesystem::path openPath_;
    dev_t openDevice_ = 0;
    ino_t openInode_ = 0;
    std::string openError_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
    std::atomic<Patience> patience_{Patience::Bounded};
    std::chrono::steady_clock::time_point waitStarted_;
    bool saidWaiting_ = false;
    bool checkpointing_ = false;
};

}  // namespace tolvane::model
