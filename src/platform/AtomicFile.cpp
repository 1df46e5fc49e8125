#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Folders.h"

namespace tolvane::platform {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, Durability durability) {
    const bool synced = durability == Durability::Synced;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    if (!Folders::ensure(folder)) return false;

    std::string pattern = folder.string();
    pattern += "/.";
    pattern += target.filename().string();
    pattern += ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;

    bool ok = writeAll(fd, bytes) && (!synced || ::fsync(fd) == 0);
    // mkostemp creates the file 0600; a replaced file keeps ordinary permissions.
    ok = ok && ::fchmod(fd, 0644) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(pattern.c_str(), target.c_str()) == 0) {
        if (synced) syncFolder(folder);
        return true;
    }
    ::unlink(pattern.c_str());
    return false;
}

}  // namespace tolvane::platform
