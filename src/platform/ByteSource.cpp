/*
 * Reads a named file or standard input in chunks and counts every byte, so readWhole can hold a
 * limit on any source. It reads until the end or until one byte past the limit, then answers
 * Unreadable with the errno, TooLarge, or the bytes.
 */
#include "platform/ByteSource.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tolvane::platform {

ByteSource::ByteSource(StandardInput) : fd_(STDIN_FILENO) {}

ByteSource::ByteSource(const std::filesystem::path& path) {
    // open is retried only when a signal interrupts it; any other failure keeps its errno, and
    // readChunk then reads nothing.
    do {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    ownsFd_ = true;
}

ByteSource::~ByteSource() {
    if (ownsFd_) ::close(fd_);
}

bool ByteSource::readChunk(std::string& out, std::size_t most) {
    if (fd_ < 0 || error_ != 0 || most == 0) return false;
    const std::size_t before = out.size();
    // The string grows by `most` so read fills it in place, then shrinks to what came; a failed
    // read counts as zero bytes.
    out.resize(before + most);
    ssize_t got = 0;
    do {
        got = ::read(fd_, out.data() + before, most);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error_ = errno;
        got = 0;
    }
    out.resize(before + static_cast<std::size_t>(got));
    bytesRead_ += static_cast<std::uint64_t>(got);
    return got > 0;
}

WholeInput readWhole(const std::filesystem::path& path, std::uint64_t limit) {
    ByteSource source(path);
    return readWhole(source, limit);
}

WholeInput readWhole(ByteSource& source, std::uint64_t limit) {
    constexpr std::size_t kChunk = 1 << 16;
    WholeInput input;
    // One byte past the limit is enough to know the source is too large.
    while (source.bytesRead() <= limit) {
        // Example: with limit 10 and 10 bytes read, one more byte is asked for; if it comes,
        // bytesRead is 11 and the answer is TooLarge.
        const std::uint64_t left = limit + 1 - source.bytesRead();
        if (!source.readChunk(input.bytes, static_cast<std::size_t>(left < kChunk ? left : kChunk))) break;
    }
    if (source.failed()) {
        input = {WholeInput::Outcome::Unreadable, source.error(), {}};
    } else if (source.bytesRead() > limit) {
        input = {WholeInput::Outcome::TooLarge, 0, {}};
    }
    return input;
}

}  // namespace tolvane::platform
