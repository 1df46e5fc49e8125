#include "platform/ReadAhead.h"

#include <algorithm>

#include "platform/ByteSource.h"

namespace tolvane::platform {

ReadAhead::ReadAhead(ByteSource& source, std::uint64_t limit, std::size_t piece)
    : source_(&source), limit_(limit), piece_(std::max<std::size_t>(piece, 1)) {}

ReadAhead::ReadAhead(std::string_view text, std::size_t piece)
    : text_(text), limit_(text.size()), piece_(std::max<std::size_t>(piece, 1)) {}

bool ReadAhead::more() {
    if (stop_ != Stop::None) return false;
    // What was taken goes; what is pending moves to the front.
    if (taken_ > 0) {
        buffer_.erase(0, taken_);
        taken_ = 0;
    }
    const std::size_t before = buffer_.size();
    if (!source_) {
        const std::size_t count = std::min<std::size_t>(piece_, text_.size() - bytesRead_);
        buffer_.append(text_.substr(bytesRead_, count));
        bytesRead_ += count;
        if (count == 0) stop_ = Stop::End;
        return count > 0;
    }
    // A pipe hands over what it holds, which may be little: read on until
    // as much again as was pending has come, so that a reader that starts a
    // long record over does so a few times, not once a piece.
    const std::size_t wanted = std::max(piece_, before);
    while (buffer_.size() - before < wanted) {
        // One byte past the limit is enough to know the source is too large.
        const std::uint64_t left = limit_ + 1 - bytesRead_;
        const std::size_t asked = static_cast<std::size_t>(std::min<std::uint64_t>(wanted - (buffer_.size() - before), left));
        if (!source_->readChunk(buffer_, asked)) {
            stop_ = source_->failed() ? Stop::Unreadable : Stop::End;
            error_ = source_->error();
            break;
        }
        bytesRead_ = source_->bytesRead();
        if (bytesRead_ > limit_) {
            // Nothing past the limit is handed on.
            buffer_.resize(buffer_.size() - static_cast<std::size_t>(bytesRead_ - limit_));
            stop_ = Stop::TooLarge;
            break;
        }
    }
    return buffer_.size() > before;
}

void ReadAhead::take(std::size_t count) {
    const std::string_view taken = pending().substr(0, count);
    // Counted in one pass over the bytes: a file may well be nothing but line breaks.
    const auto breaks = static_cast<std::size_t>(std::count(taken.begin(), taken.end(), '\n'));
    if (breaks == 0) {
        column_ += taken.size();
    } else {
        line_ += breaks;
        column_ = taken.size() - taken.rfind('\n');
    }
    taken_ += taken.size();
    offset_ += taken.size();
}

}  // namespace tolvane::platform
