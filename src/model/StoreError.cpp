#include "model/StoreError.h"

#include <sqlite3.h>

#include "platform/Translation.h"

namespace tolvane::model {

std::string describe(StoreError::Kind kind, const std::filesystem::path& path, const std::string& reason) {
    const std::string what =
        kind == StoreError::Kind::Unavailable
            ? platform::translate("tolvane::model::StoreError", "the store could not be opened: %1 (%2)")
        : kind == StoreError::Kind::Damaged
            ? platform::translate("tolvane::model::StoreError", "the store is damaged: %1 (%2)")
            : platform::translate("tolvane::model::StoreError", "the store could not be read: %1 (%2)");
    return platform::withArguments(what, {path.string(), reason});
}

StoreError::StoreError(Kind kind, std::filesystem::path path, std::string reason)
    : std::runtime_error(describe(kind, path, reason))
    , kind_(kind)
    , path_(std::move(path))
    , reason_(std::move(reason)) {}

StoreError::Kind StoreError::kindOf(int sqliteStatus) {
    switch (sqliteStatus & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Kind::Damaged;
    case SQLITE_CANTOPEN: return Kind::Unavailable;
    default: return Kind::Failed;
    }
}

}  // namespace tolvane::model
