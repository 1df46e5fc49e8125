#include "platform/JsonReader.h"

#include <cstdint>

namespace tolvane::platform::JsonReader {

namespace {

// Length of the well-formed UTF-8 character at `at`, or 0.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

class Reader {
public:
    Reader(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

    Result run() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
        skipSpace();
        if (at_ == text_.size()) return failure(at_, "the document is empty");
        Value value;
        if (!readValue(value, 0)) return failure(errorAt_, reason_);
        skipSpace();
        if (at_ != text_.size()) return failure(at_, "unexpected text after the document");
        return {std::move(value), {}};
    }

private:
    Result failure(std::size_t offset, std::string reason) {
        return {std::nullopt, positionOf(text_, offset, std::move(reason))};
    }

    bool fail(std::size_t offset, std::string reason) {
        errorAt_ = offset;
        reason_ = std::move(reason);
        return false;
    }

    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool readValue(Value& out, int depth) {
        skipSpace();
        if (at_ == text_.size()) return fail(at_, "the document ends too early");
        const char c = text_[at_];
        if (c == '{' || c == '[') {
            if (depth >= maxDepth_) return fail(at_, "nested too deeply");
            return c == '{' ? readMap(out, depth + 1) : readArray(out, depth + 1);
        }
        if (c == '"') {
            std::string s;
            if (!readString(s)) return false;
            out = Value(std::move(s));
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber(out);
        for (auto [word, value] : {std::pair<std::string_view, Value>{"true", Value(true)},
                                   {"false", Value(false)},
                                   {"null", Value(nullptr)}}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                out = value;
                return true;
            }
        }
        return fail(at_, "a value was expected here");
    }

    bool readArray(Value& out, int depth) {
        ++at_;
        ValueArray items;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            out = Value(std::move(items));
            return true;
        }
        for (;;) {
            Value item;
            if (!readValue(item, depth)) return false;
            items.push_back(std::move(item));
            skipSpace();
            if (at_ == text_.size()) return fail(at_, "the document ends inside a list");
            if (text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (text_[at_] == ']') {
                ++at_;
                out = Value(std::move(items));
                return true;
            }
            return fail(at_, "',' or ']' was expected here");
        }
    }

    bool readMap(Value& out, int depth) {
        ++at_;
        std::vector<ValueMap::Entry> entries;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            out = Value(ValueMap(std::move(entries)));
            return true;
        }
        for (;;) {
            skipSpace();
            if (at_ == text_.size()) return fail(at_, "the document ends inside an object");
            if (text_[at_] != '"') return fail(at_, "a key in quotes was expected here");
            std::string key;
            if (!readString(key)) return false;
            skipSpace();
            if (at_ == text_.size() || text_[at_] != ':') return fail(at_, "':' was expected here");
            ++at_;
            Value value;
            if (!readValue(value, depth)) return false;
            entries.emplace_back(std::move(key), std::move(value));
            skipSpace();
            if (at_ == text_.size()) return fail(at_, "the document ends inside an object");
            if (text_[at_] == ',') {
                ++at_;
                continue;
            }
            if (text_[at_] == '}') {
                ++at_;
                out = Value(ValueMap(std::move(entries)));
                return true;
            }
            return fail(at_, "',' or '}' was expected here");
        }
    }

    bool readHex(std::uint32_t& unit) {
        if (text_.size() - at_ < 4) return fail(at_, "a \\u escape needs four hexadecimal digits");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_ + i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) return fail(at_ + i, "a \\u escape needs four hexadecimal digits");
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        at_ += 4;
        return true;
    }

    bool readString(std::string& out) {
        const std::size_t open = at_++;
        for (;;) {
            if (at_ == text_.size()) return fail(open, "a text is not closed");
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return fail(at_, "a control character inside a text must be escaped");
            if (c == '\\') {
                const std::size_t escape = at_++;
                if (at_ == text_.size()) return fail(open, "a text is not closed");
                const char e = text_[at_++];
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t unit = 0;
                    if (!readHex(unit)) return false;
                    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(escape, "a lone low surrogate");
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (text_.substr(at_, 2) != "\\u") return fail(escape, "a lone high surrogate");
                        at_ += 2;
                        if (!readHex(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return fail(escape, "a lone high surrogate");
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, unit);
                    break;
                }
                default: return fail(escape, "an unknown escape");
                }
                continue;
            }
            const std::size_t length = utf8Length(text_, at_);
            if (length == 0) return fail(at_, "not UTF-8 text");
            out.append(text_.substr(at_, length));
            at_ += length;
        }
    }

    bool readNumber(Value& out) {
        const std::size_t begin = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')
                ++at_;
            else
                break;
        }
        auto number = Decimal::parse(text_.substr(begin, at_ - begin));
        if (!number) return fail(begin, "not a number");
        out = Value(std::move(*number));
        return true;
    }

    std::string_view text_;
    int maxDepth_;
    std::size_t at_ = 0;
    std::size_t errorAt_ = 0;
    std::string reason_;
};

}  // namespace

Result read(std::string_view text, int maxDepth) { return Reader(text, maxDepth).run(); }

Failure positionOf(std::string_view text, std::size_t offset, std::string reason) {
    Failure failure;
    failure.offset = offset;
    failure.reason = std::move(reason);
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++failure.line;
            lineStart = i + 1;
        }
    }
    failure.column = offset - lineStart + 1;
    return failure;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8Length(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

}  // namespace tolvane::platform::JsonReader
