#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::platform {

class ReadAhead;

// The records of CSV text (RFC 4180: fields split by commas, records by CRLF
// or LF alone; a quoted field may hold commas, line breaks and doubled
// quotes), read one at a time from the bytes pending, with more read whenever
// a record runs past them. Texts must be UTF-8 without NUL. No more than one
// record is held at once, and no record larger than a limit.
class CsvReader {
public:
    enum class Step { Record, End, Failed };
    enum class Problem {
        None,
        QuoteNotClosed,  // the input ends inside a quoted field
        StrayQuote,      // a quote inside a field that is not quoted, or after a quoted one
        NotUtf8,
        NulCharacter,
        RecordTooLarge,
        InputStopped,  // the source could not be read or holds too much (the ReadAhead's stop() says which)
    };

    // Records of more than `largestRecord` bytes are refused.
    CsvReader(ReadAhead& input, std::size_t largestRecord);

    // The next record's fields. A blank line is a record of one empty field.
    Step next(std::vector<std::string>& fields);

    Problem problem() const { return problem_; }
    // The line the problem lies on (for a quote not closed or a record too
    // large, the line its record starts on).
    std::size_t problemLine() const { return problemLine_; }
    // The line the record read last starts on.
    std::size_t recordLine() const { return recordLine_; }

private:
    enum class Scan { Complete, NeedsMore, Failed };
    // One record from the start of `text`: its fields and its length with the line break.
    Scan scan(std::string_view text, bool inputEnded, std::vector<std::string>& fields, std::size_t& length);
    Step fail(Problem problem, std::size_t line);

    ReadAhead& input_;
    std::size_t largestRecord_;
    Problem problem_ = Problem::None;
    std::size_t problemLine_ = 0;
    std::size_t recordLine_ = 0;
    bool done_ = false;
};

}  // namespace tolvane::platform
