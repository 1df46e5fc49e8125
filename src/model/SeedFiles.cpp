#include "model/SeedFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/Folders.h"
#include "platform/Log.h"

namespace tolvane::model::SeedFiles {

namespace fs = std::filesystem;
namespace Folders = platform::Folders;

std::optional<fs::path> getDirectory(int kind) {
    switch (kind) {
    case kTemporary: return Folders::temporary();
    case kLibrary: return Folders::library();
    case kDocuments: return Folders::documents();
    default: return std::nullopt;
    }
}

fs::path seed(std::string_view resourceName, int kind, std::string_view newName) {
    const auto folder = getDirectory(kind);
    if (!folder) return {};
    const fs::path destination = *folder / newName;
    // Anything already there, a link included (even one whose target is gone),
    // is the person's: it is never replaced.
    std::error_code error;
    if (fs::exists(fs::symlink_status(destination, error))) return destination;

    const fs::path source = Folders::resources() / resourceName;
    platform::log("seeding " + destination.string() + " from " + source.string());
    Folders::ensure(*folder);
    // Copy beside the destination first and rename it into place, so that a
    // copy cut short never leaves a half file where the real one belongs.
    const fs::path partial = destination.string() + ".partial-" + std::to_string(::getpid());
    if (!fs::copy_file(source, partial, fs::copy_options::overwrite_existing, error)) {
        fs::remove(partial, error);
        return destination;
    }
    fs::permissions(partial,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    error);
    // Put the copy in place only where nothing has appeared meanwhile (another
    // process seeding, a link made by hand): a hard link, or where the file
    // system has none, a rename that refuses to replace.
    if (::link(partial.c_str(), destination.c_str()) != 0 && errno != EEXIST)
        ::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
    fs::remove(partial, error);
    return destination;
}

}  // namespace tolvane::model::SeedFiles
