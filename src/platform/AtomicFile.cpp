#include "platform/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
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

// Temporaries of earlier writes that were killed before their rename. A live
// writer's temporary is seconds old; these are left alone until well after.
void removeLeftovers(const fs::path& folder, const std::string& prefix) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        const auto modified = entry.last_write_time(error);
        if (!error && now - modified > std::chrono::minutes(10)) fs::remove(entry.path(), error);
    }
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
    std::string pattern = (folder / prefix).string() + "XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;

    bool ok = writeAll(fd, bytes) && (!synced || ::fsync(fd) == 0);
    // mkostemp creates the file 0600; a replaced file keeps ordinary permissions.
    ok = ok && ::fchmod(fd, 0644) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(pattern.c_str(), target.c_str()) == 0) {
        if (synced) syncFolder(folder);
        removeLeftovers(folder, prefix);
        return true;
    }
    ::unlink(pattern.c_str());
    return false;
}

}  // namespace tolvane::platform
