#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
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

namespace fs = std::filesystem;

// The file a path names once its links are followed, so that a write lands in
// the linked file and the link stays a link. Nothing when the links loop.
std::optional<fs::path> followLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        const fs::path next = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;
}

// Whether a name is one of the temporaries a write of a file whose hidden
// prefix is `prefix` makes: the prefix and mkostemp's six letters or digits.
bool isTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Temporaries of earlier writes that were killed before their rename. A
// writer holds its temporary locked from its creation until after the rename,
// so one whose lock can be taken has no writer left. Only our own regular
// files are touched: a link of that name (and so its target), another user's
// file, and anything a live writer holds are left alone.
void removeLeftovers(const fs::path& folder, const std::string& prefix) {
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!isTemporaryName(name, prefix)) continue;
        const int fd = ::openat(directory, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            // Still the same file under that name (not renamed into place meanwhile).
            ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlinkat(directory, name.c_str(), 0);
        ::close(fd);
    }
    ::close(directory);
}

// A new temporary beside the target, locked for as long as this write lasts.
// A cleaner may have taken a brand-new one for a leftover before its lock was
// held; then it is gone and another is made.
int lockedTemporary(const fs::path& folder, const std::string& prefix, std::string& name) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        name = (folder / prefix).string() + "XXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat info {};
        // Where the file system has no locks, no cleaner can take it either.
        if (::flock(fd, LOCK_EX) != 0 || (::fstat(fd, &info) == 0 && info.st_nlink > 0)) return fd;
        ::close(fd);
    }
    return -1;
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, Durability durability,
                         Links links) {
    const bool synced = durability == Durability::Synced;
    const std::optional<fs::path> resolved = links == Links::Follow ? followLinks(path) : path;
    if (!resolved) return false;
    const fs::path& target = *resolved;
    const fs::path folder = target.parent_path().empty() ? "." : target.parent_path();
    // Our own folders are made when missing; a link's target folder never is
    // (it may be a disk that is not mounted).
    if (target == path ? !Folders::ensure(folder) : !fs::is_directory(folder)) return false;

    const std::string prefix = "." + target.filename().string() + ".";
    std::string temporary;
    const int fd = lockedTemporary(folder, prefix, temporary);
    if (fd < 0) return false;

    bool ok = writeAll(fd, bytes) && (!synced || ::fsync(fd) == 0);
    // mkostemp creates the file 0600; a replaced file keeps ordinary permissions.
    ok = ok && ::fchmod(fd, 0644) == 0;
    // Renamed while still locked: until then no cleaner may take it.
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    ok = (::close(fd) == 0) && ok;
    if (!ok) return false;
    if (synced) syncFolder(folder);
    removeLeftovers(folder, prefix);
    return true;
}

}  // namespace tolvane::platform
