#pragma once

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
// is durable when it returns (SQLite's own journal, synchronous writes). The
// connection follows the file: when the documents folder changes or the file
// is removed or replaced, the next operation opens (and if need be seeds) anew.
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
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int kBusyMilliseconds = 5000;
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

    mutable std::recursive_mutex mutex_;
    std::filesystem::path fixedFile_;
    sqlite3* db_ = nullptr;
    std::filesystem::path openPath_;
    dev_t openDevice_ = 0;
    ino_t openInode_ = 0;
    std::string openError_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace tolvane::model
