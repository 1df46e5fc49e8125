#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Copies resource files of the application into the user's folders the first time they are needed.
namespace tolvane::model::SeedFiles {

enum DirectoryKind { kTemporary = 1, kLibrary = 2, kDocuments = 3 };

// The folder of a directory kind; nothing for any other value.
std::optional<std::filesystem::path> getDirectory(int kind);

// Copies the resource `resourceName` to the folder of `kind` as `newName` unless a file is
// already there, and answers the destination path whether or not a copy happened (empty for
// an unknown kind). A failed copy is logged, not reported: the caller finds out on use.
std::filesystem::path seed(std::string_view resourceName, int kind, std::string_view newName);

}  // namespace tolvane::model::SeedFiles
