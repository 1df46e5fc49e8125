#include "platform/JsonReader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Utf8.h"

namespace tolvane::platform {

namespace {

// Bytes a text takes over unchanged without looking closer: printable ASCII
// other than the quotation mark and the backslash. Everything else (the two
// of them, control bytes, and the bytes of multi-byte UTF-8) stops the run.
constexpr std::array<bool, 256> plainTextBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[c] = true;
    table['"'] = false;
    table['\\'] = false;
    return table;
}();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Sets the high bit of the bytes of `word` (in memory order, lowest first)
// that stop a plain run: below 0x20, the quotation mark, the backslash, and
// any byte of 0x80 and up. A test may also flag bytes above one it flags
// rightly (borrows only run upwards), so only the lowest flag is exact, and
// the lowest is all the caller uses.
std::uint64_t stopBytes(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    const std::uint64_t quote = word ^ (ones * '"');
    const std::uint64_t backslash = word ^ (ones * '\\');
    const std::uint64_t control = word - ones * 0x20;
    return (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | control | word) & highBits;
}

const char* skipPlainText(const char* p, const char* end) {
    // Eight bytes at a time: most texts are runs of plain ASCII, and this
    // loop is where the reader spends its time on them.
    if constexpr (std::endian::native == std::endian::little) {
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (const std::uint64_t stops = stopBytes(word)) return p + std::countr_zero(stops) / 8;
            p += 8;
        }
    }
    while (p != end && plainTextBytes[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        const char bytes[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 2);
    } else if (c < 0x10000) {
        const char bytes[] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[] = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        out.append(bytes, 4);
    }
}

}  // namespace

// The few words a person reads about a problem, with the line and column.
const char* JsonReader::reasonOf(Problem problem, bool topLevel) {
    switch (problem) {
    case Problem::None: return "";
    case Problem::EndBeforeValue: return topLevel ? "the document is empty" : "the document ends too early";
    case Problem::UnexpectedCharacter:
    case Problem::ExpectedTrue:
    case Problem::ExpectedFalse:
    case Problem::ExpectedNull:
    case Problem::TrailingCommaInList: return "a value was expected here";
    case Problem::TooDeep: return "nested too deeply";
    case Problem::LeadingPlus:
    case Problem::LeadingZero:
    case Problem::NoDigitsAfterMinus:
    case Problem::NoDigitsAfterPoint:
    case Problem::NoDigitsAfterExponent:
    case Problem::NumberNotDecimal: return "not a number";
    case Problem::ControlCharacter: return "a control character inside a text must be escaped";
    case Problem::TextNotClosed:
    case Problem::EndAfterBackslash: return "a text is not closed";
    case Problem::IllegalEscape: return "an unknown escape";
    case Problem::MissingHexDigit: return "a \\u escape needs four hexadecimal digits";
    case Problem::MissingLowSurrogate:
    case Problem::InvalidLowSurrogate: return "a lone high surrogate";
    case Problem::LoneLowSurrogate: return "a lone low surrogate";
    case Problem::NotUtf8: return "not UTF-8 text";
    case Problem::EndInsideList: return "the document ends inside a list";
    case Problem::EndInsideMap: return "the document ends inside an object";
    case Problem::TrailingCommaInMap:
    case Problem::KeyExpected: return "a key in quotes was expected here";
    case Problem::ColonExpected: return "':' was expected here";
    case Problem::CommaOrListEndExpected: return "',' or ']' was expected here";
    case Problem::CommaOrMapEndExpected: return "',' or '}' was expected here";
    case Problem::TextAfterValue: return "unexpected text after the document";
    }
    return "";
}

bool JsonReader::isContainerProblem(Problem problem) {
    switch (problem) {
    case Problem::EndInsideList:
    case Problem::EndInsideMap:
    case Problem::TrailingCommaInList:
    case Problem::TrailingCommaInMap:
    case Problem::KeyExpected:
    case Problem::ColonExpected:
    case Problem::CommaOrListEndExpected:
    case Problem::CommaOrMapEndExpected: return true;
    default: return false;
    }
}

bool JsonReader::isUtf8(std::string_view text) { return utf8::isValid(text); }

void JsonReader::startOn(std::string_view text) {
    begin_ = cursor_ = text.data();
    end_ = begin_ + text.size();
    failure_ = {};
    readingKey_ = false;
    frames_.clear();
    items_.clear();
    keys_.clear();
}

JsonReader::Result JsonReader::read(std::string_view text) {
    startOn(text);
    if (grammar_.byteOrderMark == ByteOrderMark::Skipped && text.substr(0, 3) == "\xEF\xBB\xBF") cursor_ += 3;
    if (!readTree()) return failed(text);
    Value result = std::move(result_);
    result_ = Value();
    skipBlanks();
    if (cursor_ != end_) {
        fail(Problem::TextAfterValue, cursor_);
        return failed(text);
    }
    return {std::move(result), {}};
}

JsonReader::Result JsonReader::readLeading(std::string_view text, std::size_t& end) {
    startOn(text);
    if (!readTree()) return failed(text);
    Value result = std::move(result_);
    result_ = Value();
    end = static_cast<std::size_t>(cursor_ - begin_);
    return {std::move(result), {}};
}

JsonReader::Result JsonReader::failed(std::string_view text) {
    Failure& f = failure_;
    f.reason = reasonOf(f.problem, f.enclosures.empty());
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < f.offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++f.line;
            lineStart = i + 1;
        }
    }
    f.column = f.offset - lineStart + 1;
    return {std::nullopt, std::move(failure_)};
}

void JsonReader::skipBlanks() {
    if (grammar_.blanks == Blanks::CLocale) {
        while (cursor_ != end_ && (*cursor_ == ' ' || (*cursor_ >= '\t' && *cursor_ <= '\r'))) ++cursor_;
    } else {
        while (cursor_ != end_ && (*cursor_ == ' ' || *cursor_ == '\t' || *cursor_ == '\n' || *cursor_ == '\r'))
            ++cursor_;
    }
}

// Reads one value, nesting included, into result_. Open lists and maps are
// kept on frames_ rather than on the machine stack, so no input can overflow it.
bool JsonReader::readTree() {
    enum class Step { Value, AfterValue, Member };
    const bool commasOptional = grammar_.commas == Commas::Optional;
    Step step = Step::Value;
    for (;;) {
        switch (step) {
        case Step::Value:
            skipBlanks();
            if (cursor_ != end_ && (*cursor_ == '[' || *cursor_ == '{')) {
                if (grammar_.maxDepth != 0 && frames_.size() + 1 > grammar_.maxDepth)
                    return fail(Problem::TooDeep, cursor_);
                const bool isMap = *cursor_ == '{';
                frames_.push_back(Frame{isMap, items_.size(), keys_.size()});
                ++cursor_;
                step = Step::Member;
            } else {
                if (!readScalar()) return false;
                step = Step::AfterValue;
            }
            break;

        case Step::AfterValue: {
            if (frames_.empty()) return true;
            skipBlanks();
            const bool isMap = frames_.back().isMap;
            const char closer = isMap ? '}' : ']';
            if (cursor_ != end_ && *cursor_ == ',') {
                ++cursor_;
                skipBlanks();
                if (cursor_ != end_ && *cursor_ == closer)
                    return fail(isMap ? Problem::TrailingCommaInMap : Problem::TrailingCommaInList, cursor_);
            } else if (!commasOptional && cursor_ != end_ && *cursor_ != closer) {
                return fail(isMap ? Problem::CommaOrMapEndExpected : Problem::CommaOrListEndExpected, cursor_);
            }
            step = Step::Member;
            break;
        }

        case Step::Member: {
            skipBlanks();
            const bool isMap = frames_.back().isMap;
            if (cursor_ == end_) return fail(isMap ? Problem::EndInsideMap : Problem::EndInsideList, cursor_);
            if (*cursor_ == (isMap ? '}' : ']')) {
                ++cursor_;
                closeContainer();
                step = Step::AfterValue;
                break;
            }
            if (isMap) {
                if (*cursor_ != '"') return fail(Problem::KeyExpected, cursor_);
                textStart_ = cursor_++;
                std::string& key = keys_.emplace_back();
                readingKey_ = true;
                if (!readString(key)) return false;
                readingKey_ = false;
                skipBlanks();
                if (cursor_ == end_ || *cursor_ != ':') return fail(Problem::ColonExpected, cursor_);
                ++cursor_;
            }
            step = Step::Value;
            break;
        }
        }
    }
}

// Hands a finished value to the container being read, or makes it the
// result. A member is built in place on items_.
template <typename... Args>
void JsonReader::deliver(Args&&... args) {
    if (frames_.empty()) {
        result_ = Value(std::forward<Args>(args)...);
    } else {
        items_.emplace_back(std::forward<Args>(args)...);
    }
}

void JsonReader::closeContainer() {
    const Frame frame = frames_.back();
    frames_.pop_back();
    const auto firstItem = items_.begin() + static_cast<std::ptrdiff_t>(frame.itemStart);
    if (frame.isMap) {
        const auto firstKey = keys_.begin() + static_cast<std::ptrdiff_t>(frame.keyStart);
        std::vector<ValueMap::Entry> entries;
        entries.reserve(static_cast<std::size_t>(items_.end() - firstItem));
        auto key = firstKey;
        for (auto item = firstItem; item != items_.end(); ++item, ++key)
            entries.emplace_back(std::move(*key), std::move(*item));
        keys_.erase(firstKey, keys_.end());
        items_.erase(firstItem, items_.end());
        // A repeated key keeps its first place with the last value.
        deliver(ValueMap(std::move(entries)));
    } else {
        ValueArray list(std::make_move_iterator(firstItem), std::make_move_iterator(items_.end()));
        items_.erase(firstItem, items_.end());
        deliver(std::move(list));
    }
}

// Notes what went wrong and where, with the lists and maps around it,
// innermost first, and drops what was read so far.
bool JsonReader::fail(Problem problem, const char* at, unsigned char byte, bool cutShort) {
    failure_.problem = problem;
    failure_.cutShort = cutShort || at == end_;
    failure_.offset = static_cast<std::size_t>(at - begin_);
    failure_.byte = byte;
    failure_.inKey = readingKey_;
    failure_.enclosures.clear();
    failure_.enclosures.reserve(frames_.size());
    // Each open map's keys end where the next open map's begin; its last key
    // is the one whose value was being read.
    std::size_t mapEnd = keys_.size();
    for (std::size_t level = frames_.size(); level-- > 0;) {
        const Frame& frame = frames_[level];
        Enclosure& enclosure = failure_.enclosures.emplace_back();
        enclosure.isMap = frame.isMap;
        if (frame.isMap) {
            if (mapEnd > frame.keyStart) enclosure.key = std::move(keys_[mapEnd - 1]);
            mapEnd = frame.keyStart;
        }
    }
    // What was read so far may be nested deeply; Value takes such trees apart
    // without deep recursion.
    frames_.clear();
    items_.clear();
    keys_.clear();
    result_ = Value();
    return false;
}

bool JsonReader::readScalar() {
    if (cursor_ == end_) return fail(Problem::EndBeforeValue, cursor_);
    switch (*cursor_) {
    case '"': {
        textStart_ = cursor_++;
        std::string text;
        if (!readString(text)) return false;
        deliver(std::move(text));
        return true;
    }
    case 't': return readLiteral("true", Value(true), Problem::ExpectedTrue);
    case 'f': return readLiteral("false", Value(false), Problem::ExpectedFalse);
    case 'n': return readLiteral("null", Value(), Problem::ExpectedNull);
    case '+': return fail(Problem::LeadingPlus, cursor_);
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': return readNumber();
    default: return fail(Problem::UnexpectedCharacter, cursor_);
    }
}

bool JsonReader::readLiteral(std::string_view word, Value value, Problem problem) {
    const auto left = static_cast<std::size_t>(end_ - cursor_);
    if (left < word.size() || std::memcmp(cursor_, word.data(), word.size()) != 0)
        return fail(problem, cursor_, 0, left < word.size() && std::memcmp(cursor_, word.data(), left) == 0);
    cursor_ += word.size();
    deliver(std::move(value));
    return true;
}

// Reads the rest of a text whose opening quotation mark is behind the cursor.
bool JsonReader::readString(std::string& out) {
    const char* p = cursor_;
    const char* run = p;  // start of the bytes not yet copied to out
    for (;;) {
        p = skipPlainText(p, end_);
        if (p == end_) return fail(Problem::TextNotClosed, textStart_, 0, true);
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            out.append(run, p);
            cursor_ = p + 1;
            return true;
        }
        if (c == '\\') {
            out.append(run, p);
            if (!readEscape(p, out)) return false;
            run = p;
        } else if (c >= 0x80) {
            const std::size_t length =
                utf8::characterLength(std::string_view(p, static_cast<std::size_t>(end_ - p)), 0);
            // A character is four bytes at most: fewer left may be one cut short.
            if (length == 0) return fail(Problem::NotUtf8, p, 0, end_ - p < 4);
            p += length;
        } else {
            return fail(Problem::ControlCharacter, p, c);
        }
    }
}

// p is at a backslash; on success it is left after the escape.
bool JsonReader::readEscape(const char*& p, std::string& out) {
    const char* const escape = p++;
    if (p == end_) return fail(Problem::EndAfterBackslash, textStart_, 0, true);
    const char c = *p++;
    switch (c) {
    case '"': out.push_back('"'); return true;
    case '\\': out.push_back('\\'); return true;
    case '/': out.push_back('/'); return true;
    case 'b': out.push_back('\b'); return true;
    case 'f': out.push_back('\f'); return true;
    case 'n': out.push_back('\n'); return true;
    case 'r': out.push_back('\r'); return true;
    case 't': out.push_back('\t'); return true;
    case 'u': return readUnicodeEscape(p, out);
    default: return fail(Problem::IllegalEscape, escape, static_cast<unsigned char>(c));
    }
}

// p is after "\u". A high surrogate must be followed at once by an escaped
// low surrogate; the pair stands for one character beyond U+FFFF.
bool JsonReader::readUnicodeEscape(const char*& p, std::string& out) {
    const char* const escape = p - 2;
    unsigned unit = 0;
    if (!readHexQuad(p, unit)) return false;
    char32_t character = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u')
            return fail(Problem::MissingLowSurrogate, escape, 0, p == end_ || (end_ - p == 1 && p[0] == '\\'));
        p += 2;
        unsigned low = 0;
        if (!readHexQuad(p, low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail(Problem::InvalidLowSurrogate, escape);
        character = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return fail(Problem::LoneLowSurrogate, escape);
    }
    appendUtf8(out, character);
    return true;
}

bool JsonReader::readHexQuad(const char*& p, unsigned& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = p == end_ ? -1 : hexDigitValue(*p);
        if (digit < 0) return fail(Problem::MissingHexDigit, p);
        unit = unit * 16 + static_cast<unsigned>(digit);
        ++p;
    }
    return true;
}

bool JsonReader::readNumber() {
    const char* p = cursor_;
    const auto digitAt = [this](const char* q) { return q != end_ && isDigit(*q); };
    const auto skipDigits = [&] {
        while (digitAt(p)) ++p;
    };

    if (*p == '-') {
        ++p;
        if (!digitAt(p)) return fail(Problem::NoDigitsAfterMinus, cursor_, 0, p == end_);
    }
    if (*p == '0') {
        ++p;
        if (digitAt(p)) return fail(Problem::LeadingZero, cursor_);
    } else {
        skipDigits();
    }
    if (p != end_ && *p == '.') {
        ++p;
        if (!digitAt(p)) return fail(Problem::NoDigitsAfterPoint, cursor_, 0, p == end_);
        skipDigits();
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end_ && (*p == '+' || *p == '-')) ++p;
        if (!digitAt(p)) return fail(Problem::NoDigitsAfterExponent, cursor_, 0, p == end_);
        skipDigits();
    }

    std::optional<Decimal> number = Decimal::parse(std::string_view(cursor_, static_cast<std::size_t>(p - cursor_)));
    if (!number) return fail(Problem::NumberNotDecimal, cursor_);
    cursor_ = p;
    deliver(std::move(*number));
    return true;
}

}  // namespace tolvane::platform
