#include "model/StoreConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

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

StoreConnection::~StoreConnection() {
    std::lock_guard guard(mutex_);
    closeLocked();
}

fs::path StoreConnection::databasePath() { return platform::Folders::documents() / dbName(); }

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
    const fs::path path = databasePath();
    if (stillCurrent(path)) return true;
    closeLocked();

    // Seed only where nothing is, not even a link: a link whose target is gone
    // (a disk not mounted) or that loops stays as it is and is reported.
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) SeedFiles::seed(dbName(), SeedFiles::kDocuments, dbName());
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
    if (handle) sqlite3_busy_timeout(handle, kBusyMilliseconds);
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
