#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tolvane::model {

// Why the store could not answer. Reads throw it rather than answer an empty
// list: a store that cannot be read must never look like days without records.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Unavailable,  // the file could not be opened as a store
        Damaged,      // SQLite found the file corrupt
        Failed,       // any other failure: input/output, a lock held too long
    };

    StoreError(Kind kind, std::filesystem::path path, std::string reason);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

    // The kind a SQLite result code stands for.
    static Kind kindOf(int sqliteStatus);

private:
    Kind kind_;
    std::filesystem::path path_;
    std::string reason_;
};

// "the store could not be opened: PATH (reason)", "the store is damaged: PATH
// (reason)" or "the store could not be read: PATH (reason)".
std::string describe(StoreError::Kind kind, const std::filesystem::path& path, const std::string& reason);

}  // namespace tolvane::model
