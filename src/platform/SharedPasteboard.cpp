/*
 * Keeps named pasteboards as property-list files in a per-user folder. defaultFolder picks the
 * folder and safeFolder vets it. pasteboardWithName turns the name into a file name, rechecks the
 * folder and, when asked, creates an empty pasteboard file. dataForPasteboardType reads the file
 * through readSmallFile and parses it. setData rewrites the whole file atomically.
 */
#include "platform/SharedPasteboard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PropertyList.h"

namespace tolvane::platform {

namespace fs = std::filesystem;

namespace {

// A pasteboard is small; anything far larger is not one of ours.
constexpr off_t kLargestFile = 4 * 1024 * 1024;
// Leaves room for the suffix and the atomic writer's temporary name within NAME_MAX.
constexpr std::size_t kLongestFileName = 200;
constexpr std::string_view kSuffix = ".pasteboard";

// An unset, empty or relative variable answers nothing, so the caller moves on to its next choice.
std::optional<fs::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    fs::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

// Makes the folder when missing (0700) and accepts it only when it is a real
// folder of this user that no one else may write to. Another user could
// otherwise plant or swap pasteboards, and with them the identifiers we read.
std::optional<fs::path> safeFolder(const fs::path& folder) {
    if (folder.empty()) return std::nullopt;
    // ENOENT means a parent is missing: the parents are made and mkdir is retried, and that retry
    // decides. EEXIST accepts an existing entry, which must still pass the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (errno != ENOENT) return std::nullopt;
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    }
    struct stat info {};
    // lstat, not stat: a symbolic link to a folder is not S_ISDIR and is refused.
    if (::lstat(folder.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISDIR(info.st_mode)) return std::nullopt;
    if (info.st_uid != ::geteuid()) return std::nullopt;
    // Mode 0700 or 0755 passes; 0775 or 0777 is refused.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return std::nullopt;
    return folder;
}

std::optional<std::string> readSmallFile(const fs::path& file) {
    // A link in the folder is never followed: it could lead anywhere.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> content;
    // Only a regular file of at most 4 MiB is read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestFile) {
        std::string bytes;
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // EINTR is retried; any other read error answers nothing.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            // Only reaching end of file sets content, so a failed or oversized read leaves it
            // empty.
            if (got == 0) {
                content = std::move(bytes);
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
            // A file that grows past the cap while it is being read answers nothing.
            if (bytes.size() > static_cast<std::size_t>(kLargestFile)) break;
        }
    }
    ::close(fd);
    return content;
}

// A leading '.' is encoded, so ".x" becomes "%2Ex" and never forms a hidden or "." or ".." name.
bool keepsAsIs(char c, bool leading) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (c == '-' || c == '_') return true;
    return c == '.' && !leading;
}

}  // namespace

std::optional<fs::path> SharedPasteboard::defaultFolder() {
    if (auto folder = absoluteFromEnvironment("TOLVANE_SHARED_PASTEBOARDS")) return safeFolder(*folder);
    if (auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR")) return safeFolder(*runtime / "tolvane-pasteboards");
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    if (error) return std::nullopt;
    return safeFolder(temp / ("tolvane-pasteboards-" + std::to_string(::geteuid())));
}

std::optional<std::string> SharedPasteboard::fileNameFor(std::string_view name) {
    if (name.empty()) return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // "my clip" becomes "my%20clip.pasteboard" and "a/b" becomes "a%2Fb.pasteboard".
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (keepsAsIs(c, i == 0)) {
            encoded += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0xF];
        }
        // Checked after each character, so a huge name stops early; the 200 bytes exclude the
        // suffix.
        if (encoded.size() > kLongestFileName) return std::nullopt;
    }
    return encoded + std::string(kSuffix);
}

std::optional<SharedPasteboard> SharedPasteboard::pasteboardWithName(std::string_view name, IfMissing ifMissing,
                                                                     const std::optional<fs::path>& folder) {
    if (!folder) return std::nullopt;
    const auto fileName = fileNameFor(name);
    if (!fileName) return std::nullopt;
    // The folder is checked again on every lookup, a caller's own folder included.
    const auto usable = safeFolder(*folder);
    if (!usable) return std::nullopt;

    const fs::path file = *usable / *fileName;
    struct stat info {};
    // Any entry already there counts as the pasteboard.
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno != ENOENT || ifMissing != IfMissing::Create) return std::nullopt;
        // Exclusive creation: a program that made the same pasteboard a moment
        // ago keeps what it has written.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // EEXIST means another program created the file between lstat and open; that file is used
        // as it is.
        if (fd < 0 && errno != EEXIST) return std::nullopt;
        if (fd >= 0) {
            // A new file gets an empty dictionary, so it parses as a pasteboard with no types. If
            // the write fails, the file is removed so that no half-written pasteboard stays.
            const auto empty = PropertyList::serialize(Value(ValueMap{}));
            bool ok = empty.has_value();
            if (ok) ok = ::write(fd, empty->data(), empty->size()) == static_cast<ssize_t>(empty->size());
            ::close(fd);
            if (!ok) {
                ::unlink(file.c_str());
                return std::nullopt;
            }
        }
    }
    return SharedPasteboard(std::string(name), file);
}

std::optional<Data> SharedPasteboard::dataForPasteboardType(std::string_view type) const {
    const auto bytes = readSmallFile(file_);
    if (!bytes) return std::nullopt;
    const auto root = PropertyList::parse(*bytes);
    // The root must be a dictionary and the entry must be bytes; anything else reads as no data.
    if (!root || !root->isMap()) return std::nullopt;
    const Value* data = root->asMap().find(type);
    if (!data || !data->isData()) return std::nullopt;
    return data->asData();
}

bool SharedPasteboard::setData(const Data& data, std::string_view type) {
    ValueMap content;
    content.set(std::string(type), Value(data));
    // The map holds only the new type, so every other type goes; PropertyList::write replaces the
    // file atomically.
    return PropertyList::write(file_, Value(std::move(content)));
}

}  // namespace tolvane::platform
