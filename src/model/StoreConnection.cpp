#include "model/StoreConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <thread>

#include "model/SeedFiles.h"
#include "model/StoreSchema.h"
#include "platform/Folders.h"
#include "platform/Log.h"

namespace tolvane::model {

namespace fs = std::filesystem;

namespace {

// Both tables must read with the columns every reader relies on.
constexpr const char* kSchemaCheck[] = {
    "SELECT eventId, start, end, category, name, description, actor, location, lastmodify FROM event LIMIT 0",
    "SELECT goalId, achieveTime, goalTitle, isAchieve FROM target LIMIT 0",
};

// What this program adds to a store it opens, when missing: an index and a
// table that older readers of the file never notice. The tables `event` and
// `target` keep their shape.
struct Addition {
    const char* name;
    const char* create;
};
constexpr Addition kAdditions[] = {
    {"event_start_instant", "CREATE INDEX IF NOT EXISTS main.event_start_instant ON event (" TOLVANE_START_INSTANT ")"},
    // The highest identifier this store ever gave, by kind ("event", "goal"):
    // identifiers of removed records never come back, whatever becomes of the
    // counters in the preferences.
    {"highest_identifier",
     "CREATE TABLE IF NOT EXISTS main.highest_identifier (kind TEXT PRIMARY KEY, value INTEGER NOT NULL)"},
    // The running record, one row at most (one = 1): instants as numbers, the
    // texts as the event table keeps them, overwrite 1 when it writes over
    // slots holding another event.
    {"running_record",
     "CREATE TABLE IF NOT EXISTS main.running_record (one INTEGER PRIMARY KEY CHECK (one = 1), "
     "start INTEGER NOT NULL, category TEXT NOT NULL, name TEXT NOT NULL, description TEXT NOT NULL, "
     "actor TEXT NOT NULL, location TEXT NOT NULL, overwrite INTEGER NOT NULL, looked_at_until INTEGER NOT NULL, "
     "stopped_itself_at INTEGER)"},
    // The slots it wrote, and what a slot held before it was written over
    // (written_over 1), so that a stop given for an earlier time can take them back.
    {"running_slot",
     "CREATE TABLE IF NOT EXISTS main.running_slot (eventId TEXT PRIMARY KEY, start INTEGER NOT NULL, "
     "written_over INTEGER NOT NULL, category TEXT, name TEXT, description TEXT, actor TEXT, location TEXT, "
     "lastmodify TEXT)"},
};

// Adds what is missing. A store that cannot take it (read-only, or held by
// another writer past the wait) still opens: reads work without the index,
// and a write will report why the store refused it. One look at the schema
// when all is there, as it nearly always is.
void addMissing(sqlite3* handle) {
    sqlite3_stmt* probe = nullptr;
    std::vector<std::string> present;
    if (sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master", -1, &probe, nullptr) == SQLITE_OK)
        while (sqlite3_step(probe) == SQLITE_ROW)
            if (const auto* name = sqlite3_column_text(probe, 0))
                present.emplace_back(reinterpret_cast<const char*>(name));
    sqlite3_finalize(probe);
    for (const Addition& addition : kAdditions) {
        if (std::find(present.begin(), present.end(), addition.name) != present.end()) continue;
        if (sqlite3_exec(handle, addition.create, nullptr, nullptr, nullptr) != SQLITE_OK)
            platform::log(std::string("store: could not add ") + addition.name + " (" + sqlite3_errmsg(handle) + ")");
    }
}

}  // namespace

StoreConnection::StoreConnection(fs::path file) : fixedFile_(std::move(file)) {}

StoreConnection::~StoreConnection() {
    std::lock_guard guard(mutex_);
    closeLocked();
}

fs::path StoreConnection::databasePath() { return platform::Folders::documents() / dbName(); }

fs::path StoreConnection::filePath() const { return fixedFile_.empty() ? databasePath() : fixedFile_; }

bool StoreConnection::stillCurrent(const fs::path& path) const {
    if (!db_ || path != openPath_) return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == openDevice_ && info.st_ino == openInode_;
}

bool StoreConnection::ensureOpen() {
    std::lock_guard guard(mutex_);
    // Inside a transaction the connection stays with the file the transaction
    // began on: reopening would leave its writes half done. (And the many
    // statements of an import need not look at the file each time.)
    if (db_ && sqlite3_get_autocommit(db_) == 0) return true;
    const fs::path path = filePath();
    if (stillCurrent(path)) return true;
    closeLocked();

    // Seed only where nothing is, not even a link: a link whose target is gone
    // (a disk not mounted) or that loops stays as it is and is reported.
    std::error_code error;
    if (fixedFile_.empty() && !fs::exists(fs::symlink_status(path, error)))
        SeedFiles::seed(dbName(), SeedFiles::kDocuments, dbName());
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) {
        openError_ = std::strerror(errno);
        platform::log("store: " + path.string() + " cannot be opened (" + openError_ + ")");
        return false;
    }

    // Never create: a missing file means the seed could not be copied, and an
    // empty database without tables would only hide that.
    sqlite3* handle = nullptr;
    int status = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Another process (the command line beside the window) may be writing: wait
    // for it from the very first statement, the schema check included.
    if (handle) sqlite3_busy_handler(handle, &StoreConnection::waitForOtherWriter, this);
    for (const char* check : kSchemaCheck) {
        if (status != SQLITE_OK) break;
        sqlite3_stmt* probe = nullptr;
        status = sqlite3_prepare_v2(handle, check, -1, &probe, nullptr);
        sqlite3_finalize(probe);
    }
    if (status != SQLITE_OK) {
        openError_ = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(status);
        sqlite3_close(handle);
        return false;
    }
    keepWriteAheadLog(handle);
    sqlite3_wal_hook(handle, &StoreConnection::afterCommit, this);

    addMissing(handle);

    struct stat info {};
    ::stat(path.c_str(), &info);
    db_ = handle;
    openPath_ = path;
    openDevice_ = info.st_dev;
    openInode_ = info.st_ino;
    openError_.clear();
    return true;
}

std::string StoreConnection::openError() const {
    std::lock_guard guard(mutex_);
    return openError_;
}

void StoreConnection::closeConnection() {
    std::lock_guard guard(mutex_);
    closeLocked();
}

void StoreConnection::closeLocked() {
    for (auto& [sql, prepared] : statements_) sqlite3_finalize(prepared);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    openPath_.clear();
}

// Readers must not fail while another program writes for long. With the
// write-ahead log they read the last commit and never wait for a writer. The
// mode is kept in the file, so it is set once; where it cannot be set (a store
// that is read-only, a folder that will not take the log beside it) the store
// keeps its rollback journal and still works, only with readers waiting.
void StoreConnection::keepWriteAheadLog(sqlite3* handle) {
    sqlite3_stmt* mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(handle, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        wal = text && std::strcmp(text, "wal") == 0;
    }
    sqlite3_finalize(mode);
    if (!wal) sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // Durable at every commit, as with the rollback journal.
    sqlite3_exec(handle, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
}

// After every commit the log is copied into MOVA.sqlite and emptied, so that
// whenever nothing is being written the file alone holds the whole record, as
// it did with the rollback journal: a copy of the file is complete, and a file
// put in its place (a backup brought back) is never mixed with a log that
// belonged to the one before. Where a reader still needs the old pages the
// log is copied as far as it can be and emptied after a later commit; the
// writer does not wait for that.
int StoreConnection::afterCommit(void* self, sqlite3* handle, const char* database, int) {
    auto& connection = *static_cast<StoreConnection*>(self);
    connection.checkpointing_ = true;
    sqlite3_wal_checkpoint_v2(handle, database, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    connection.checkpointing_ = false;
    return SQLITE_OK;
}

// SQLite's busy handler: called while another connection holds the lock this
// statement needs, `attempt` counting from 0 for each new wait.
int StoreConnection::waitForOtherWriter(void* self, int attempt) {
    auto& connection = *static_cast<StoreConnection*>(self);
    if (connection.checkpointing_) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) {
        connection.waitStarted_ = now;
        connection.saidWaiting_ = false;
    }
    if (now - connection.waitStarted_ >= std::chrono::milliseconds(kBusyMilliseconds)) {
        if (connection.patience_ == Patience::Bounded) return 0;
        if (!connection.saidWaiting_) {
            platform::log("store: waiting for another program's write to " + connection.filePath().string() +
                          " to finish");
            connection.saidWaiting_ = true;
        }
    }
    // Short sleeps first: most writes of the window or another command take milliseconds.
    const int pause = attempt < 7 ? 1 << attempt : 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    return 1;
}

sqlite3_stmt* StoreConnection::statement(const char* sql) {
    if (!db_) return nullptr;
    if (auto it = statements_.find(sql); it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    statements_.emplace(sql, prepared);
    return prepared;
}

}  // namespace tolvane::model
