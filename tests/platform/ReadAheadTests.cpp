#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ByteSource.h"
#include "platform/ReadAhead.h"
#include "support/TestHome.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

// Reads a whole source through the window, taking every byte; answers what was handed over.
std::string drain(ReadAhead& input) {
    std::string seen;
    while (input.more()) {
        seen += input.pending();
        input.take(input.pending().size());
    }
    return seen;
}

// The limit counts what is read, whatever the source: a file, or a device
// that never ends. Nothing past it is handed over.
TEST(ReadAhead, NoSourceGivesMoreThanTheLimit) {
    testsupport::TestHome home;
    const fs::path file = home.root() / "thousand";
    std::ofstream(file, std::ios::binary) << std::string(1000, 'x');
    const struct {
        fs::path path;
        std::uint64_t limit;
        ReadAhead::Stop stop;
        std::size_t handedOver;
    } cases[] = {
        {file, 1000, ReadAhead::Stop::End, 1000},
        {file, 999, ReadAhead::Stop::TooLarge, 999},
        {"/dev/zero", 3 << 20, ReadAhead::Stop::TooLarge, 3 << 20},
        {"/dev/null", 10, ReadAhead::Stop::End, 0},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {7, 1 << 16}) {
            SCOPED_TRACE(c.path.string() + " up to " + std::to_string(c.limit));
            ByteSource source(c.path);
            ReadAhead input(source, c.limit, piece);
            EXPECT_EQ(drain(input).size(), c.handedOver);
            EXPECT_EQ(input.stop(), c.stop);
            EXPECT_LE(input.bytesRead(), c.limit + 1);
        }
    }
    ByteSource folder(home.root());
    ReadAhead input(folder, 10);
    EXPECT_FALSE(input.more());
    EXPECT_EQ(input.stop(), ReadAhead::Stop::Unreadable);
    EXPECT_EQ(input.error(), EISDIR);
}

TEST(ReadAhead, KnowsTheLineAndColumnOfWhatIsPending) {
    ReadAhead input(std::string_view("ab\ncd\n\nefg"), 2);
    std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> places;
    while (input.more()) {
        while (!input.pending().empty()) {
            input.take(1);
            places.emplace_back(input.line(), input.column(), input.offset());
        }
    }
    const std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> expected = {
        {1, 2, 1}, {1, 3, 2}, {2, 1, 3}, {2, 2, 4}, {2, 3, 5}, {3, 1, 6}, {4, 1, 7}, {4, 2, 8}, {4, 3, 9}, {4, 4, 10}};
    EXPECT_EQ(places, expected);
}

// A record that runs on is read again with at least as much more as is
// pending, from a file as from a pipe that hands over a little at a time:
// the bytes asked for grow with it, not by a fixed piece.
TEST(ReadAhead, MoreReadsAtLeastAsMuchAgainAsIsPending) {
    testsupport::TestHome home;
    const fs::path file = home.root() / "long";
    std::ofstream(file, std::ios::binary) << std::string(100000, 'x');
    ByteSource source(file);
    ReadAhead input(source, 1 << 20, 10);
    std::vector<std::size_t> sizes;
    while (input.more()) sizes.push_back(input.pending().size());
    EXPECT_EQ(sizes.back(), 100000u);
    EXPECT_LE(sizes.size(), 15u);
    for (std::size_t i = 1; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 2 * sizes[i - 1]);
    // A text in memory is handed over piece by piece, as a pipe may.
    ReadAhead pieces(std::string_view("abcdefg"), 3);
    std::vector<std::string> seen;
    while (pieces.more()) seen.emplace_back(pieces.pending()), pieces.take(pieces.pending().size());
    EXPECT_EQ(seen, (std::vector<std::string>{"abc", "def", "g"}));
}

}  // namespace
}  // namespace tolvane::platform
