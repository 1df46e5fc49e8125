#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tolvane::platform {

// The bytes of a file a person names, or of standard input, read in
// chunks whatever kind of file it is: a regular file, a pipe, a device, or a
// folder, which fails on its first read like any other unreadable file. Every
// byte is counted as it arrives, so a limit holds for every source, not only
// for files whose size is known beforehand. Errors are answers, never
// exceptions.
class ByteSource {
public:
    struct StandardInput {};

    explicit ByteSource(const std::filesystem::path& path);
    // Standard input, which is read but not closed.
    explicit ByteSource(StandardInput);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Appends up to `most` bytes to `out`: false at the end or on a failure
    // (failed() then says which), true when bytes came.
    bool readChunk(std::string& out, std::size_t most);

    bool failed() const { return error_ != 0; }
    // The errno of the failure: of opening, or of a read.
    int error() const { return error_; }
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    int fd_ = -1;
    bool ownsFd_ = false;
    int error_ = 0;
    std::uint64_t bytesRead_ = 0;
};

// All the bytes of a source, up to a limit.
struct WholeInput {
    enum class Outcome { Read, Unreadable, TooLarge };
    Outcome outcome = Outcome::Read;
    int error = 0;  // errno, when unreadable
    std::string bytes;
};
WholeInput readWhole(ByteSource& source, std::uint64_t limit);
WholeInput readWhole(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace tolvane::platform
