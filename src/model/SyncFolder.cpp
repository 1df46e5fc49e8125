/*
 * Reads and appends the per-device journal files of a sync folder laid out as DEVICE/NAME.jsonl.
 * read resumes at a remembered Position (an offset, a digest of the last whole line before it and
 * that line's length), rereads the file from its start when the digest no longer matches, and
 * hands each parsed entry to a callback. append adds this store's lines to its own file, refusing
 * with NotOurs when anything past the end it last wrote is not its own, and returns the end as the
 * same kind of Position read produces. Files are opened without following links, and written
 * bytes, new files and new folders are flushed to disk before success is reported.
 */
#include "model/SyncFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/SyncLine.h"
#include "model/SyncStamp.h"

namespace tolvane::model {

namespace fs = std::filesystem;

namespace {

// The size of each piece read by read and written by writeAll: 1 MiB.
constexpr std::size_t kChunkBytes = 1 << 20;
// A line longer than this is no line of a journal; it is skipped unread.
constexpr std::size_t kLongestLine = 1 << 20;

// A file descriptor closed on every way out.
class Descriptor {
public:
    // A negative descriptor owns nothing and is not closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, answering whether the close went well.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// Names starting with a dot, such as ".stfolder" or temporary files, are never treated as devices
// or journals.
bool isHidden(std::string_view name) { return name.empty() || name.front() == '.'; }

// `count` bytes at `offset`, or none when the read fails or stops short.
std::optional<std::string> readAt(int fd, std::uint64_t offset, std::size_t count) {
    // Loops because pread may return fewer bytes; EINTR retries, and a return of 0 (end of file
    // before `count`) gives none, so a file shrunk below a remembered position fails here.
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

// Digests the `length` bytes that end at `position`; with position 120 and length 40 that is bytes
// 80 to 119. None when that many bytes cannot precede the position.
std::optional<std::uint64_t> tailAt(int fd, std::uint64_t position, std::uint64_t length) {
    if (length > position) return std::nullopt;
    const auto bytes = readAt(fd, position - length, static_cast<std::size_t>(length));
    if (!bytes) return std::nullopt;
    return SyncFolder::tailDigest(*bytes);
}

bool writeAll(int fd, std::string_view bytes) {
    // In pieces: a process killed part way leaves a prefix, never a mix.
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), std::min(bytes.size(), kChunkBytes));
        // A write cut off by a signal is simply retried.
        if (done < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop can never spin forever.
        if (done <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

// Flushing the directory makes a newly created entry in it durable; the close result is checked as
// well.
bool syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// For example, "cannot open /sync/a/m.jsonl: No such file or directory". It must be called right
// after the failing call, before anything else can change errno.
std::string failure(const char* what, const fs::path& path) {
    return std::string(what) + ' ' + path.string() + ": " + std::strerror(errno);
}

}  // namespace

SyncFolder::SyncFolder(fs::path root) : root_(std::move(root)) {}

// Starts from a constant mixed with the length, then for each byte XORs it in and multiplies,
// wrapping at 64 bits. Read and append must digest exactly the same bytes, including the closing
// newline, for a remembered tail to match.
std::uint64_t SyncFolder::tailDigest(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ bytes.size();
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // Kept in a signed column: the top bit stays clear.
    return hash >> 1;
}

// Walks up from the file's folder to the filesystem root and returns the nearest folder holding a
// .stfolder entry. Errors from the path calls are ignored and simply leave nothing found.
std::optional<fs::path> SyncFolder::syncthingFolderAround(const fs::path& file) {
    std::error_code error;
    const fs::path given = fs::absolute(file, error).lexically_normal();
    const fs::path resolved = fs::weakly_canonical(given, error);
    // Through a link the folders around its target count too.
    std::vector<fs::path> places{given};
    if (resolved != given) places.push_back(resolved);
    for (const fs::path& path : places) {
        for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (fs::exists(folder / ".stfolder", error)) return folder;
            if (folder == folder.parent_path()) break;
        }
    }
    return std::nullopt;
}

// With the error code overload, a root that cannot be listed yields an empty list instead of
// throwing. Sorting keeps each device's files adjacent and in name order, which status relies on
// when it groups them into devices.
std::vector<std::string> SyncFolder::journalFiles() const {
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& folder : fs::directory_iterator(root_, error)) {
        const std::string device = folder.path().filename().string();
        if (isHidden(device) || folder.is_symlink(error) || !folder.is_directory(error)) continue;
        std::error_code inner;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), inner)) {
            const std::string name = file.path().filename().string();
            if (isHidden(name) || !name.ends_with(".jsonl") || file.is_symlink(inner) || !file.is_regular_file(inner))
                continue;
            files.push_back(device + '/' + name);
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

SyncFolder::Reading SyncFolder::read(std::string_view file, std::optional<Position> known,
                                     const std::function<void(JournalEntry&&)>& take) const {
    Reading reading;
    if (known) reading.position = *known;
    const fs::path path = root_ / fs::path(std::string(file));
    // O_NOFOLLOW makes a journal that is a link fail to open, so it is reported as Unreadable.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        reading.outcome = ReadOutcome::Unreadable;
        reading.reason = failure("cannot open", path);
        return reading;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);

    // With a known position of 5000 and tailLength 60, bytes 4940 to 4999 are digested and
    // compared with the known tail. If they differ, or the file is now shorter than 5000, the
    // whole file is read again and fromStart is set.
    std::uint64_t start = known ? known->position : 0;
    if (start > 0) {
        // Grown from what was read, or another file now? Another one (a
        // conflict resolved the other way, a file made anew) is read whole.
        const auto tail = start <= size ? tailAt(fd.get(), start, known->tailLength) : std::nullopt;
        if (!tail || *tail != known->tail) {
            start = 0;
            reading.fromStart = true;
        }
    }
    // Nothing new to read; a file that is empty from the start leaves an empty position.
    if (start == size) {
        if (start == 0) reading.position = {};
        return reading;
    }

    // Resuming past byte 0 means the header was already met in an earlier read.
    bool headerRead = start > 0;
    std::uint64_t taken = start;  // the end of the last whole line
    std::uint64_t lastLineLength = 0;
    std::string carry;            // a line begun in the previous chunk
    bool skippingLongLine = false;
    for (std::uint64_t offset = start; offset < size;) {
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, size - offset));
        auto chunk = readAt(fd.get(), offset, count);
        if (!chunk) {
            reading.outcome = ReadOutcome::Unreadable;
            reading.reason = failure("cannot read", path);
            return reading;
        }
        std::size_t at = 0;
        for (;;) {
            const std::size_t end = chunk->find('\n', at);
            if (end == std::string::npos) {
                // Bytes after the last newline in a chunk wait in `carry` for the rest of their
                // line; while a long line is being skipped they are dropped.
                if (!skippingLongLine) carry.append(*chunk, at, std::string::npos);
                if (carry.size() > kLongestLine) {
                    carry.clear();
                    skippingLongLine = true;
                }
                break;
            }
            std::string_view line;
            // A line that lies wholly inside the chunk is viewed in place, without being copied.
            if (carry.empty()) {
                line = std::string_view(*chunk).substr(at, end - at);
            } else {
                carry.append(*chunk, at, end - at);
                line = carry;
            }
            // Both values count the newline, matching the tail that append reports.
            taken = offset + end + 1;
            lastLineLength = line.size() + 1;
            if (skippingLongLine || line.size() > kLongestLine) {
                ++reading.damagedLines;
            } else if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
                // an empty line says nothing
            } else if (!headerRead) {
                const syncLine::HeaderReading header = syncLine::readHeader(line);
                if (header.header) {
                    headerRead = true;
                } else if (header.problem == syncLine::HeaderProblem::NewerVersion) {
                    reading.outcome = ReadOutcome::NewerVersion;
                    reading.version = header.version;
                    if (known) reading.position = *known;
                    return reading;
                } else if (!syncLine::isWholeObject(line)) {
                    // A header cut short by a writer that was killed and then
                    // ended by its next append: the header follows.
                    ++reading.damagedLines;
                } else {
                    // A whole object that is not a header makes the file no journal. Nothing is
                    // taken from it.
                    reading.outcome = ReadOutcome::NotAJournal;
                    if (known) reading.position = *known;
                    return reading;
                }
            } else if (auto entry = syncLine::readLine(line)) {
                take(std::move(*entry));
                ++reading.entries;
            } else {
                ++reading.damagedLines;
            }
            // The line is done with; the next one starts clean.
            carry.clear();
            skippingLongLine = false;
            at = end + 1;
        }
        offset += count;
    }
    // The new bytes hold no newline, so a writer is part way through a line. The position stays
    // where it was, and the next read tries that line again.
    if (taken == start) {
        // Nothing whole arrived yet; where a read from the start found none, it stays at the start.
        if (start == 0) reading.position = {};
        return reading;
    }
    // A line longer than kLongestLine (skipped unread) is counted by its end alone.
    lastLineLength = std::min<std::uint64_t>(lastLineLength, kLongestLine);
    // The tail is read again from the file because the last line may span two chunks or have been
    // skipped.
    const auto tail = tailAt(fd.get(), taken, lastLineLength);
    if (!tail) {
        reading.outcome = ReadOutcome::Unreadable;
        reading.reason = failure("cannot read", path);
        return reading;
    }
    reading.position = {taken, *tail, lastLineLength};
    return reading;
}

SyncFolder::Appending SyncFolder::append(std::string_view device, std::string_view name,
                                         const std::vector<std::string>& lines, std::optional<std::uint64_t> written,
                                         const std::function<bool(std::string_view line)>& ours) const {
    Appending appending;
    // Each way out returns a copy of `appending`, with its outcome set.
    const auto failed = [&](std::string reason) {
        appending.outcome = AppendOutcome::Failed;
        appending.reason = std::move(reason);
        return appending;
    };
    const auto notOurs = [&] {
        appending.outcome = AppendOutcome::NotOurs;
        return appending;
    };
    // The sync folder itself is never made: missing, it may be a disk not mounted.
    struct stat rootInfo {};
    if (::stat(root_.c_str(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode)) return failed(failure("no folder", root_));
    const fs::path folder = root_ / fs::path(std::string(device));
    const fs::path path = folder / fs::path(std::string(name));
    bool madeFolder = false;
    // The device folder is created when missing; EEXIST is accepted.
    if (::mkdir(folder.c_str(), 0755) == 0) {
        madeFolder = true;
    } else if (errno != EEXIST) {
        return failed(failure("cannot make", folder));
    }
    struct stat folderInfo {};
    // lstat does not follow a link, so a device folder that is a link or not a folder is NotOurs,
    // and the caller then takes a new identity.
    if (::lstat(folder.c_str(), &folderInfo) != 0 || !S_ISDIR(folderInfo.st_mode)) return notOurs();

    bool madeFile = false;
    int opened = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (opened < 0 && errno == ENOENT) {
        // A file this store made and that is gone now was taken away by someone else.
        if (written) return notOurs();
        // O_EXCL means a file made by someone else at the same moment fails with EEXIST and is
        // treated as NotOurs.
        opened = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (opened < 0) return errno == EEXIST ? notOurs() : failed(failure("cannot make", path));
        madeFile = true;
    } else if (opened < 0) {
        // ELOOP comes from O_NOFOLLOW when the file is a link.
        return errno == ELOOP ? notOurs() : failed(failure("cannot open", path));
    }
    Descriptor fd(opened);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failed(failure("cannot read", path));
    if (!S_ISREG(info.st_mode)) return notOurs();
    const auto size = static_cast<std::uint64_t>(info.st_size);

    // What lies past the end this store knows must be its own.
    const std::uint64_t known = written.value_or(0);
    // A file shorter than the end this store wrote was replaced or cut by someone else.
    if (size < known) return notOurs();
    // Without a recorded end, the file must begin with this device's header, either found in the
    // bytes already there or written now.
    bool needHeader = !written;
    std::string bytes;
    // Bytes past the recorded end are accepted only when every whole line among them is this
    // device's header, a cut-short object, or a line that `ours` recognises.
    if (size > known) {
        Descriptor reader(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        const auto gap = reader.get() < 0 ? std::nullopt : readAt(reader.get(), known, size - known);
        if (!gap) return failed(failure("cannot read", path));
        std::size_t at = 0;
        // Only whole lines are checked; a trailing partial line is not.
        for (std::size_t end; (end = gap->find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string_view line = std::string_view(*gap).substr(at, end - at);
            if (needHeader) {
                const auto header = syncLine::readHeader(line);
                if (header.header && header.header->device == device) {
                    needHeader = false;
                    continue;
                }
                if (!syncLine::isWholeObject(line)) continue;  // an earlier header cut short and ended
                return notOurs();
            }
            if (!ours(line)) return notOurs();
        }
        if (at < gap->size()) bytes += '\n';  // ends the line cut short
    }
    if (needHeader) {
        bytes += syncLine::header(device);
        bytes += '\n';
    }
    for (const std::string& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    // The lines count as sent only once they are flushed to disk.
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return failed(failure("cannot write", path));
    if (!fd.close()) return failed(failure("cannot write", path));
    // A new file needs its device folder flushed, and a new device folder needs the root flushed,
    // for the new entries to survive a crash.
    if ((madeFile && !syncFolder(folder)) || (madeFolder && !syncFolder(root_)))
        return failed(failure("cannot write", folder));

    // Where a reader that read it all stands: after the last line written.
    const std::uint64_t end = size + bytes.size();
    // The bytes end with a newline, so the search starts before it. With "A\nBC\n" it finds offset
    // 1 and the tail is "BC\n", length 3, the same bytes that read digests for that line.
    const std::size_t lastLine = bytes.rfind('\n', bytes.size() - 2);
    const std::string_view tail =
        lastLine == std::string::npos ? std::string_view(bytes) : std::string_view(bytes).substr(lastLine + 1);
    appending.end = {end, tailDigest(tail), tail.size()};
    return appending;
}

}  // namespace tolvane::model
