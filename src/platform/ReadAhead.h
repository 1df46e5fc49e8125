#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolvane::platform {

class ByteSource;

// The bytes of a source that a reader has not taken yet, read a piece at a
// time, so that a reader of records holds no more than the record it is on:
// a file of any size passes through in memory of about one record.
//
// A reader looks at pending(), takes what it has read, and asks for more()
// when a record runs past what is pending; more() reads at least as much
// again as is pending, so a reader that starts a long record over with more
// bytes does work in proportion to the record, not to its square. Every byte
// read is counted against a limit, whatever the source (a file, a pipe, a
// device that never ends): past it, nothing more is read.
class ReadAhead {
public:
    enum class Stop {
        None,        // more may come
        End,         // the source ended
        Unreadable,  // a read (or the opening) failed; error() says why
        TooLarge,    // the source holds more than the limit
    };

    static constexpr std::size_t kPiece = std::size_t(1) << 18;

    // No more than `limit` bytes of the source are read.
    ReadAhead(ByteSource& source, std::uint64_t limit, std::size_t piece = kPiece);
    // A text already in memory, handed over `piece` bytes a call, as a pipe
    // may hand over what it holds: for readers of a whole text, and checks
    // that a reader reads the same wherever its input is cut.
    explicit ReadAhead(std::string_view text, std::size_t piece = kPiece);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    std::string_view pending() const { return std::string_view(buffer_).substr(taken_); }
    // Reads more bytes after the pending ones, from a source at least as
    // many as are pending (or a piece) unless it ends first: false when none
    // came (stop() says why).
    bool more();
    // Drops the first `count` pending bytes.
    void take(std::size_t count);

    Stop stop() const { return stop_; }
    bool ended() const { return stop_ != Stop::None; }
    int error() const { return error_; }
    std::uint64_t bytesRead() const { return bytesRead_; }

    // Where the first pending byte stands in the source: its line from 1, its
    // column in bytes from 1, its offset from 0.
    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    std::uint64_t offset() const { return offset_; }

private:
    ByteSource* source_ = nullptr;
    std::string_view text_;  // when there is no source
    std::uint64_t limit_ = 0;
    std::size_t piece_ = kPiece;
    std::string buffer_;
    std::size_t taken_ = 0;  // bytes of buffer_ taken already
    Stop stop_ = Stop::None;
    int error_ = 0;
    std::uint64_t bytesRead_ = 0;
    std::size_t line_ = 1, column_ = 1;
    std::uint64_t offset_ = 0;
};

}  // namespace tolvane::platform
