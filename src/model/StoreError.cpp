/*
 * Turns a failed store operation into an exception whose message names the kind of failure, the
 * file and the reason, and maps SQLite result codes onto those kinds. The message is made once, in
 * the constructor, from the same three values that the accessors then return.
 */
#include "model/StoreError.h"

#include <sqlite3.h>

#include "platform/Translation.h"

namespace tolvane::model {

// Picks one translatable template per kind, with %1 for the path and %2 for the reason.
std::string describe(StoreError::Kind kind, const std::filesystem::path& path, const std::string& reason) {
    std::string what;
    switch (kind) {
    case StoreError::Kind::Unavailable:
        what = platform::translate("tolvane::model::StoreError", "the store could not be opened: %1 (%2)");
        break;
    case StoreError::Kind::Damaged:
        what = platform::translate("tolvane::model::StoreError", "the store is damaged: %1 (%2)");
        break;
    case StoreError::Kind::Locked:
        what = platform::translate("tolvane::model::StoreError",
                                   "the store is held by another program; try again: %1 (%2)");
        break;
    case StoreError::Kind::ReadFailed:
        what = platform::translate("tolvane::model::StoreError", "the store could not be read: %1 (%2)");
        break;
    case StoreError::Kind::WriteFailed:
        what = platform::translate("tolvane::model::StoreError",
                                   "the store could not be written, nothing was changed: %1 (%2)");
        break;
    }
    // Untranslated, Damaged with "/x/MOVA.sqlite" and "file is not a database" gives "the store is
    // damaged: /x/MOVA.sqlite (file is not a database)".
    return platform::withArguments(what, {path.string(), reason});
}

// The base class is built first, so describe reads `path` and `reason` before the member
// initialisers move them away.
StoreError::StoreError(Kind kind, std::filesystem::path path, std::string reason)
    : std::runtime_error(describe(kind, path, reason))
    , kind_(kind)
    , path_(std::move(path))
    , reason_(std::move(reason)) {}

StoreError::Kind StoreError::kindOf(int sqliteStatus, Kind otherwise) {
    // The mask keeps only the primary result code, so an extended code such as
    // SQLITE_BUSY_SNAPSHOT (517) becomes SQLITE_BUSY (5) and maps to Locked.
    switch (sqliteStatus & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Kind::Damaged;
    case SQLITE_CANTOPEN: return Kind::Unavailable;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Kind::Locked;
    default: return otherwise;
    }
}

}  // namespace tolvane::model
