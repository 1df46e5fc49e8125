#include "platform/CsvReader.h"

#include <algorithm>

#include "platform/ReadAhead.h"
#include "platform/Utf8.h"

namespace tolvane::platform {

namespace {

// What ends a field that is not quoted (or refuses it), and a quoted one.
// A NUL is refused where it stands, among the other problems in the order of
// the bytes: a device of zeros is refused at its first byte.
constexpr std::string_view kFieldEnds{",\r\n\"\0", 5};
constexpr std::string_view kQuoteOrNul{"\"\0", 2};

std::size_t lineBreaks(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

CsvReader::CsvReader(ReadAhead& input, std::size_t largestRecord) : input_(input), largestRecord_(largestRecord) {}

CsvReader::Step CsvReader::next(std::vector<std::string>& fields) {
    if (done_) return problem_ == Problem::None ? Step::End : Step::Failed;
    recordLine_ = input_.line();
    for (;;) {
        const std::string_view pending = input_.pending();
        const bool sourceEnded = input_.stop() == ReadAhead::Stop::End;
        if (pending.empty() && sourceEnded) {
            done_ = true;
            return Step::End;
        }
        std::size_t length = 0;
        const Scan scanned = pending.empty() ? Scan::NeedsMore : scan(pending, sourceEnded, fields, length);
        if (scanned == Scan::Failed) return Step::Failed;
        if (scanned == Scan::Complete) {
            if (length > largestRecord_) return fail(Problem::RecordTooLarge, recordLine_);
            const std::string_view record = pending.substr(0, length);
            if (const std::size_t stray = utf8::firstStrayByte(record, 0); stray < record.size())
                return fail(Problem::NotUtf8, recordLine_ + lineBreaks(record.substr(0, stray)));
            input_.take(length);
            return Step::Record;
        }
        // The record goes on past what is pending.
        if (input_.ended()) return fail(Problem::InputStopped, recordLine_);
        if (pending.size() >= largestRecord_) return fail(Problem::RecordTooLarge, recordLine_);
        input_.more();
    }
}

CsvReader::Scan CsvReader::scan(std::string_view text, bool inputEnded, std::vector<std::string>& fields,
                                std::size_t& length) {
    fields.clear();
    std::size_t pos = 0;
    std::size_t lines = 0;  // line breaks inside quoted fields so far
    for (;;) {
        std::string& field = fields.emplace_back();
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            for (;;) {
                const std::size_t quote = text.find_first_of(kQuoteOrNul, pos);
                if (quote == std::string_view::npos) {
                    if (!inputEnded) return Scan::NeedsMore;
                    fail(Problem::QuoteNotClosed, recordLine_);
                    return Scan::Failed;
                }
                const std::string_view run = text.substr(pos, quote - pos);
                lines += lineBreaks(run);
                if (text[quote] == '\0') {
                    fail(Problem::NulCharacter, recordLine_ + lines);
                    return Scan::Failed;
                }
                field.append(run);
                pos = quote + 1;
                // A quote that ends what is pending may be the first of a doubled one.
                if (pos == text.size() && !inputEnded) return Scan::NeedsMore;
                if (pos < text.size() && text[pos] == '"') {
                    field += '"';
                    ++pos;
                    continue;
                }
                break;
            }
            if (pos < text.size() && text[pos] != ',' && text[pos] != '\r' && text[pos] != '\n') {
                fail(Problem::StrayQuote, recordLine_ + lines);
                return Scan::Failed;
            }
        } else {
            const std::size_t stop = text.find_first_of(kFieldEnds, pos);
            if (stop == std::string_view::npos) {
                if (!inputEnded) return Scan::NeedsMore;
                field.append(text.substr(pos));
                pos = text.size();
            } else {
                if (text[stop] == '"' || text[stop] == '\0') {
                    fail(text[stop] == '"' ? Problem::StrayQuote : Problem::NulCharacter, recordLine_ + lines);
                    return Scan::Failed;
                }
                field.append(text.substr(pos, stop - pos));
                pos = stop;
            }
        }
        if (pos < text.size() && text[pos] == ',') {
            ++pos;
            continue;
        }
        // The record ends at a line break (CRLF, LF or CR alone) or at the end of the input.
        if (pos < text.size() && text[pos] == '\r') {
            if (pos + 1 == text.size() && !inputEnded) return Scan::NeedsMore;
            ++pos;
        }
        if (pos < text.size() && text[pos] == '\n') ++pos;
        length = pos;
        return Scan::Complete;
    }
}

CsvReader::Step CsvReader::fail(Problem problem, std::size_t line) {
    problem_ = problem;
    problemLine_ = line;
    done_ = true;
    return Step::Failed;
}

}  // namespace tolvane::platform
