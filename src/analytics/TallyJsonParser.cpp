#include "analytics/TallyJsonParser.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tolvane::analytics {

using platform::Decimal;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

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

// White space as the C locale's isspace has it: space, \t, \n, \v, \f, \r.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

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
    // Eight bytes at a time: most texts in analytics documents are runs of
    // plain ASCII, and this loop is where the reader spends its time on them.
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

// Length of the well-formed UTF-8 sequence of two to four bytes at p, or 0.
// Overlong forms, encoded surrogates and values beyond U+10FFFF are refused.
std::size_t utf8SequenceLength(const char* p, const char* end) {
    const auto byte = [p](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    const auto isTail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    const std::size_t available = static_cast<std::size_t>(end - p);
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 0;
    }
    if (available < length) return 0;
    if (byte(1) < secondLow || byte(1) > secondHigh) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isTail(byte(i))) return 0;
    }
    return length;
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

std::string describeByte(const char* format, unsigned char byte) {
    char message[64];
    std::snprintf(message, sizeof message, format, static_cast<unsigned>(byte));
    return message;
}

}  // namespace

std::optional<Value> TallyJsonParser::objectWithString(std::optional<std::string_view> text) {
    std::optional<Value> value = readFragment(text);
    if (value && !value->isArray() && !value->isMap()) {
        addError(TallyJsonError::NotJson, "Valid fragment, but not JSON");
        return std::nullopt;
    }
    return value;
}

std::optional<Value> TallyJsonParser::objectWithString(const char* text) {
    return objectWithString(text ? std::optional<std::string_view>(text) : std::nullopt);
}

std::optional<Value> TallyJsonParser::fragmentWithString(std::optional<std::string_view> text) {
    return readFragment(text);
}

std::optional<Value> TallyJsonParser::fragmentWithString(const char* text) {
    return fragmentWithString(text ? std::optional<std::string_view>(text) : std::nullopt);
}

std::optional<Value> TallyJsonParser::readFragment(std::optional<std::string_view> text) {
    clearErrorTrace();
    if (!text) {
        addError(TallyJsonError::NilInput, "Input was 'nil'");
        return std::nullopt;
    }
    cursor_ = text->data();
    end_ = cursor_ + text->size();
    frames_.clear();
    items_.clear();
    keys_.clear();
    if (!readTree()) return std::nullopt;

    Value result = std::move(result_);
    result_ = Value();
    skipWhitespace();
    if (cursor_ != end_) {
        addError(TallyJsonError::Garbage, "Garbage after JSON");
        return std::nullopt;
    }
    return result;
}

// Reads one value, nesting included, into result_. Open lists and maps are
// kept on frames_ rather than on the machine stack, so no input can overflow it.
bool TallyJsonParser::readTree() {
    enum class Step { Value, AfterValue, Member };
    Step step = Step::Value;
    for (;;) {
        switch (step) {
        case Step::Value:
            skipWhitespace();
            if (cursor_ != end_ && (*cursor_ == '[' || *cursor_ == '{')) {
                if (exceedsMaxDepth(frames_.size() + 1)) {
                    addError(TallyJsonError::TooDeep, "Nested too deep");
                    return fail(true);
                }
                const bool isMap = *cursor_ == '{';
                frames_.push_back(Frame{isMap, items_.size(), keys_.size()});
                ++cursor_;
                step = Step::Member;
            } else {
                if (!readScalar()) return fail(true);
                step = Step::AfterValue;
            }
            break;

        case Step::AfterValue:
            if (frames_.empty()) return true;
            // The comma between members is optional: "[1 2]" holds two numbers.
            skipWhitespace();
            if (cursor_ != end_ && *cursor_ == ',') {
                ++cursor_;
                skipWhitespace();
                const bool isMap = frames_.back().isMap;
                if (cursor_ != end_ && *cursor_ == (isMap ? '}' : ']')) {
                    addError(TallyJsonError::TrailingComma,
                             isMap ? "Trailing comma disallowed in object" : "Trailing comma disallowed in array");
                    return fail(false);
                }
            }
            step = Step::Member;
            break;

        case Step::Member: {
            skipWhitespace();
            const bool isMap = frames_.back().isMap;
            if (cursor_ == end_) {
                addError(TallyJsonError::EndOfInput,
                         isMap ? "End of input while parsing object" : "End of input while parsing array");
                return fail(false);
            }
            if (*cursor_ == (isMap ? '}' : ']')) {
                ++cursor_;
                closeContainer();
                step = Step::AfterValue;
                break;
            }
            if (isMap) {
                if (*cursor_ != '"') {
                    addError(TallyJsonError::Parse, "Object key string expected");
                    return fail(false);
                }
                ++cursor_;
                std::string& key = keys_.emplace_back();
                if (!readString(key)) {
                    addError(TallyJsonError::Parse, "Object key string expected");
                    return fail(false);
                }
                skipWhitespace();
                if (cursor_ == end_ || *cursor_ != ':') {
                    addError(TallyJsonError::Parse, "Expected ':' separating key and value");
                    return fail(false);
                }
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
void TallyJsonParser::deliver(Args&&... args) {
    if (frames_.empty()) {
        result_ = Value(std::forward<Args>(args)...);
    } else {
        items_.emplace_back(std::forward<Args>(args)...);
    }
}

void TallyJsonParser::closeContainer() {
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

// Called once the innermost error is in the trace. Every container that was
// reading a value when the error came adds its own context, innermost first;
// when the innermost container raised the error itself (insideValue false) it
// adds nothing more.
bool TallyJsonParser::fail(bool insideValue) {
    // Each open map's keys end where the next open map's begin; its last key
    // is the one whose value was being read.
    std::size_t mapEnd = keys_.size();
    std::size_t level = frames_.size();
    const std::size_t innermost = level;
    while (level-- > 0) {
        const Frame& frame = frames_[level];
        const bool reportsContext = insideValue || level + 1 != innermost;
        if (frame.isMap) {
            if (reportsContext && mapEnd > frame.keyStart)
                addError(TallyJsonError::Parse, "Object value expected for key: " + keys_[mapEnd - 1]);
            mapEnd = frame.keyStart;
        } else if (reportsContext) {
            addError(TallyJsonError::Parse, "Expected value while parsing array");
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

bool TallyJsonParser::readScalar() {
    if (cursor_ == end_) {
        addError(TallyJsonError::EndOfInput, "Unexpected end of string");
        return false;
    }
    switch (*cursor_) {
    case '"': {
        ++cursor_;
        std::string text;
        if (!readString(text)) return false;
        deliver(std::move(text));
        return true;
    }
    case 't': return readLiteral("true", Value(true), "Expected 'true'");
    case 'f': return readLiteral("false", Value(false), "Expected 'false'");
    case 'n': return readLiteral("null", Value(), "Expected 'null'");
    case '+': addError(TallyJsonError::BadNumber, "Leading + disallowed in number"); return false;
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
    default: addError(TallyJsonError::Parse, "Unrecognised leading character"); return false;
    }
}

bool TallyJsonParser::readLiteral(std::string_view word, Value value, const char* message) {
    if (static_cast<std::size_t>(end_ - cursor_) < word.size() || std::memcmp(cursor_, word.data(), word.size()) != 0) {
        addError(TallyJsonError::Parse, message);
        return false;
    }
    cursor_ += word.size();
    deliver(std::move(value));
    return true;
}

// Reads the rest of a text whose opening quotation mark is behind the cursor.
bool TallyJsonParser::readString(std::string& out) {
    const char* p = cursor_;
    const char* run = p;  // start of the bytes not yet copied to out
    for (;;) {
        p = skipPlainText(p, end_);
        if (p == end_) {
            addError(TallyJsonError::ControlCharacter, "Unescaped control character '0x0'");
            return false;
        }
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
            const std::size_t length = utf8SequenceLength(p, end_);
            if (length == 0) {
                addError(TallyJsonError::BadUnicode, "Broken unicode character");
                return false;
            }
            p += length;
        } else {
            addError(TallyJsonError::ControlCharacter, describeByte("Unescaped control character '0x%x'", c));
            return false;
        }
    }
}

// p is at a backslash; on success it is left after the escape.
bool TallyJsonParser::readEscape(const char*& p, std::string& out) {
    ++p;
    if (p == end_) {
        addError(TallyJsonError::EndOfInput, "Unexpected EOF while parsing string");
        return false;
    }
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
    default:
        addError(TallyJsonError::IllegalEscape,
                 describeByte("Illegal escape sequence '0x%x'", static_cast<unsigned char>(c)));
        return false;
    }
}

// p is after "\u". A high surrogate must be followed at once by an escaped
// low surrogate; the pair stands for one character beyond U+FFFF.
bool TallyJsonParser::readUnicodeEscape(const char*& p, std::string& out) {
    const auto broken = [this] {
        addError(TallyJsonError::BadUnicode, "Broken unicode character");
        return false;
    };
    unsigned unit = 0;
    if (!readHexQuad(p, unit)) return broken();
    char32_t character = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u') {
            addError(TallyJsonError::BadUnicode, "Missing low character in surrogate pair");
            return broken();
        }
        p += 2;
        unsigned low = 0;
        if (!readHexQuad(p, low)) return broken();
        if (low < 0xDC00 || low > 0xDFFF) {
            addError(TallyJsonError::BadUnicode, "Invalid low surrogate char");
            return broken();
        }
        character = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        addError(TallyJsonError::BadUnicode, "Invalid high character in surrogate pair");
        return broken();
    }
    appendUtf8(out, character);
    return true;
}

bool TallyJsonParser::readHexQuad(const char*& p, unsigned& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = p == end_ ? -1 : hexDigitValue(*p);
        if (digit < 0) {
            addError(TallyJsonError::BadUnicode, "Missing hex digit in quad");
            addError(TallyJsonError::BadUnicode, "Missing hex quad");
            return false;
        }
        unit = unit * 16 + static_cast<unsigned>(digit);
        ++p;
    }
    return true;
}

bool TallyJsonParser::readNumber() {
    const char* p = cursor_;
    const auto digitAt = [this](const char* q) { return q != end_ && isDigit(*q); };
    const auto skipDigits = [&] {
        while (digitAt(p)) ++p;
    };

    if (*p == '-') {
        ++p;
        if (!digitAt(p)) {
            addError(TallyJsonError::BadNumber, "No digits after initial minus");
            return false;
        }
    }
    if (*p == '0') {
        ++p;
        if (digitAt(p)) {
            addError(TallyJsonError::BadNumber, "Leading 0 disallowed in number");
            return false;
        }
    } else {
        skipDigits();
    }
    if (p != end_ && *p == '.') {
        ++p;
        if (!digitAt(p)) {
            addError(TallyJsonError::BadNumber, "No digits after decimal point");
            return false;
        }
        skipDigits();
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end_ && (*p == '+' || *p == '-')) ++p;
        if (!digitAt(p)) {
            addError(TallyJsonError::BadNumber, "No digits after exponent");
            return false;
        }
        skipDigits();
    }

    std::optional<Decimal> number = Decimal::parse(std::string_view(cursor_, static_cast<std::size_t>(p - cursor_)));
    if (!number) {
        addError(TallyJsonError::BadNumber, "Failed creating decimal instance");
        return false;
    }
    cursor_ = p;
    deliver(std::move(*number));
    return true;
}

void TallyJsonParser::skipWhitespace() {
    while (cursor_ != end_ && isSpace(*cursor_)) ++cursor_;
}

}  // namespace tolvane::analytics
