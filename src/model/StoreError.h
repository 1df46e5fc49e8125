#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace tolvane::model {

// Why the store could not do what was asked. Reads and writes alike throw it:
// a store that cannot be read must never look like days without records, and
// a write that did not land must never look like one that did.
class StoreError : public std::runtime_error {
public:
    enum class Kind {
        Unavailable,  // the file could not be opened as a store
        Damaged,      // SQLite found the file corrupt
        Locked,       // another program held the store longer than we wait
        ReadFailed,   // any other failure of a read: input/output and the like
        WriteFailed,  // any other failure of a write; nothing of it was written
    };

    StoreError(Kind kind, std::filesystem::path path, std::string reason);

    Kind kind() const { return kind_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

    // The kind a SQLite result code stands for; `otherwise` for a code that
    // says nothing particular (ReadFailed or WriteFailed).
    static Kind kindOf(int sqliteStatus, Kind otherwise);

private:
    Kind kind_;
    std::filesystem::path path_;
    std::string reason_;
};

// "the store could not be opened: PATH (reason)", "the store is damaged: PATH
// (reason)" and the like: the words a person reads for each kind.
std::string describe(StoreError::Kind kind, const std::filesystem::path& path, const std::string& reason);

}  // namespace tolvane::model
