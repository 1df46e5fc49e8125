/*
 * Reads CSV text through a ReadAhead that hands it over in pieces of a chosen size, and checks
 * that the records, their start lines and any stopping problem do not depend on that size. readCsv
 * drives CsvReader::next until End or Failed and gathers the outcome into a Seen. Seen's defaulted
 * equality lets a whole outcome be compared at once. One test runs a table of well-formed and
 * faulty texts at five piece sizes; the other checks the record size limit and a source made only
 * of NUL bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CsvReader.h"
#include "platform/ReadAhead.h"

namespace tolvane::platform {
namespace {

using namespace std::string_literals;

// What reading CSV gave: each record with the line it starts on, then the problem and its line.
struct Seen {
    std::vector<std::pair<std::size_t, std::vector<std::string>>> records;
    CsvReader::Problem problem = CsvReader::Problem::None;
    std::size_t problemLine = 0;

    bool operator==(const Seen&) const = default;
};

// Found by GoogleTest through argument lookup in this namespace, so failure messages show each
// record's line and fields instead of raw bytes.
void PrintTo(const Seen& seen, std::ostream* out) {
    for (const auto& [line, fields] : seen.records) *out << line << ":" << ::testing::PrintToString(fields) << " ";
    *out << "problem " << static_cast<int>(seen.problem) << " on line " << seen.problemLine;
}

// The default limit of 1 << 20 bytes is far above every table text, so only a test that passes
// largest can meet RecordTooLarge. Records read before a failure stay in the result next to the
// problem.
Seen readCsv(std::string_view text, std::size_t piece, std::size_t largest = 1 << 20) {
    ReadAhead input(text, piece);
    CsvReader csv(input, largest);
    Seen seen;
    // One vector is reused across next() calls, and each filled record is copied into seen.
    std::vector<std::string> fields;
    for (;;) {
        const auto step = csv.next(fields);
        if (step == CsvReader::Step::End) return seen;
        if (step == CsvReader::Step::Failed) {
            seen.problem = csv.problem();
            seen.problemLine = csv.problemLine();
            return seen;
        }
        // recordLine() is read after next() returns, so it gives the start line of the record just
        // filled into fields.
        seen.records.emplace_back(csv.recordLine(), fields);
    }
}

using Records = std::vector<std::pair<std::size_t, std::vector<std::string>>>;

TEST(CsvReader, ReadsRecordsTheSameInPiecesOfAnySize) {
    const struct {
        std::string text;
        Seen seen;
    } cases[] = {
        {"a,b\r\n1,2\r\n", {Records{{1, {"a", "b"}}, {2, {"1", "2"}}}, {}, 0}},
        {"a,b\n1,2", {Records{{1, {"a", "b"}}, {2, {"1", "2"}}}, {}, 0}},
        {"a,b\r\n1,2", {Records{{1, {"a", "b"}}, {2, {"1", "2"}}}, {}, 0}},
        {"\"x, \"\"y\"\"\r\nz\",,\"\"\r\n\r\nlast",
         {Records{{1, {"x, \"y\"\r\nz", "", ""}}, {3, {""}}, {4, {"last"}}}, {}, 0}},
        {"\"\"\"\"", {Records{{1, {"\""}}}, {}, 0}},
        {"读书,🎉 é\r\n", {Records{{1, {"读书", "🎉 é"}}}, {}, 0}},
        {"a,\"b\nc", {Records{}, CsvReader::Problem::QuoteNotClosed, 1}},
        {"a\nb\"c\n", {Records{{1, {"a"}}}, CsvReader::Problem::StrayQuote, 2}},
        {"a\n\"b\nc\"d\n", {Records{{1, {"a"}}}, CsvReader::Problem::StrayQuote, 3}},
        {"a\n\"x\ny\xFF\"\n", {Records{{1, {"a"}}}, CsvReader::Problem::NotUtf8, 3}},
        {"\xB6\xC1,b\n", {Records{}, CsvReader::Problem::NotUtf8, 1}},
        {"a\nb\n\"c\n\0\"\n"s, {Records{{1, {"a"}}, {2, {"b"}}}, CsvReader::Problem::NulCharacter, 4}},
        // However the record is cut, the same problem is said: a NUL or a stray
        // quote where the bytes are read, text that is not UTF-8 once the record is whole.
        {"x\0,y\"z\n"s, {Records{}, CsvReader::Problem::NulCharacter, 1}},
        {"x\"y,\0z\n"s, {Records{}, CsvReader::Problem::StrayQuote, 1}},
        {"\xFF,\0\n"s, {Records{}, CsvReader::Problem::NulCharacter, 1}},
    };
    for (const auto& c : cases) {
        // 4096 is longer than every case text, so at that size each text arrives in one piece.
        for (const std::size_t piece : {1, 2, 3, 7, 4096}) {
            SCOPED_TRACE(::testing::PrintToString(c.text) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(readCsv(c.text, piece), c.seen);
        }
    }
}

TEST(CsvReader, NoRecordLargerThanTheLimitIsHeld) {
    const std::string text = "a,b\r\n\"" + std::string(5000, 'x') + "\",y\r\n";
    for (const std::size_t piece : {1, 100, 1 << 16}) {
        const Seen seen = readCsv(text, piece, 4096);
        EXPECT_EQ(seen.problem, CsvReader::Problem::RecordTooLarge);
        EXPECT_EQ(seen.problemLine, 2u);
        EXPECT_EQ(seen.records.size(), 1u);
    }
    // The second record line is 5006 bytes with its quotes, comma, y and CRLF, so a limit of 5010
    // admits it.
    EXPECT_EQ(readCsv(text, 100, 5010).records.size(), 2u);
    // A source of zeros ends no record: it is refused at its first byte, not at the limit.
    const std::string zeros(1 << 16, '\0');
    for (const std::size_t piece : {1, 4096}) {
        const Seen seen = readCsv(zeros, piece, 1 << 20);
        EXPECT_EQ(seen.problem, CsvReader::Problem::NulCharacter);
        EXPECT_EQ(seen.problemLine, 1u);
    }
}

}  // namespace
}  // namespace tolvane::platform
