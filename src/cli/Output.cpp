#include "cli/Output.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

namespace tolvane::cli::Output {

namespace {

// One well-formed UTF-8 character at `at`, advancing past it; nothing (and no
// advance) when the bytes there are not one.
std::optional<char32_t> wellFormed(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    char32_t c = 0, least = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    return c;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Decodes one UTF-8 character at `at`, advancing it; a stray byte reads as itself.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (at + static_cast<std::size_t>(length) > text.size()) length = 1;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += static_cast<std::size_t>(length);
    return c;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Well-formed UTF-8 kept, anything else U+FFFD, byte by byte.
std::string repaired(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        if (wellFormed(text, at, length)) {
            out.append(text.substr(at, length));
        } else {
            out += "\xEF\xBF\xBD";
            length = 1;
        }
    }
    return out;
}

void writeText(std::ostream& out, std::string_view raw) {
    const std::string text = repaired(raw);
    out << '"';
    for (char c : text) {
        switch (c) {
        case '"': out << "\\\""; break;
        case '\\': out << "\\\\"; break;
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        case '\t': out << "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out << escaped;
            } else {
                out << c;
            }
        }
    }
    out << '"';
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0, length = 0; at < text.size(); at += length)
        if (!wellFormed(text, at, length)) return false;
    return true;
}

std::string visible(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const std::optional<char32_t> c = wellFormed(text, at, length);
        if (c && !isControl(*c)) {
            out.append(text.substr(at, length));
            continue;
        }
        if (c && *c == '\n') {
            out += "\\n";
        } else if (c && *c == '\t') {
            out += "\\t";
        } else if (c && *c == '\r') {
            out += "\\r";
        } else {
            // A control character, or a byte that begins no character: its bytes in hexadecimal.
            if (!c) length = 1;
            for (std::size_t i = 0; i < length; ++i) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[at + i]));
                out += escaped;
            }
        }
    }
    return out;
}

int displayWidth(std::string_view text) {
    int width = 0;
    for (std::size_t at = 0; at < text.size();) width += isWide(nextCharacter(text, at)) ? 2 : 1;
    return width;
}

std::string fit(std::string_view raw, int width, std::optional<std::uint32_t> colour) {
    const std::string shown = visible(raw);
    const std::string_view text = shown;
    std::string cut;
    int used = displayWidth(text);
    // The last column stays blank, so that a text filling its column never
    // runs into the next one.
    if (used < width) {
        cut = shown;
    } else {
        used = 0;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t begin = at;
            const int w = isWide(nextCharacter(text, at)) ? 2 : 1;
            if (used + w > width - 2) break;
            cut.append(text.substr(begin, at - begin));
            used += w;
        }
        cut += "…";
        ++used;
    }
    if (colour) cut = painted(cut, *colour);
    return cut + std::string(static_cast<std::size_t>(width - used), ' ');
}

std::string painted(std::string_view text, std::uint32_t colour) {
    char start[40];
    std::snprintf(start, sizeof start, "\x1b[38;2;0;0;0;48;2;%u;%u;%um", (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu,
                  colour & 0xFFu);
    return start + std::string(text) + "\x1b[0m";
}

bool paintsOn(const std::ostream& out) {
    const char* noColor = std::getenv("NO_COLOR");
    if (noColor && *noColor) return false;
    return out.rdbuf() == std::cout.rdbuf() && ::isatty(STDOUT_FILENO) == 1;
}

void writeJson(std::ostream& out, const platform::Value& value) {
    using Type = platform::Value::Type;
    switch (value.type()) {
    case Type::Null: out << "null"; break;
    case Type::Boolean: out << (value.asBoolean() ? "true" : "false"); break;
    case Type::Number: out << value.asNumber().text(); break;
    case Type::String: writeText(out, value.asString()); break;
    case Type::Data:
    case Type::Date: out << "null"; break;
    case Type::Array: {
        out << '[';
        bool first = true;
        for (const auto& element : value.asArray()) {
            if (!first) out << ',';
            first = false;
            writeJson(out, element);
        }
        out << ']';
        break;
    }
    case Type::Map: {
        out << '{';
        bool first = true;
        for (const auto& [key, element] : value.asMap()) {
            if (!first) out << ',';
            first = false;
            writeText(out, key);
            out << ':';
            writeJson(out, element);
        }
        out << '}';
        break;
    }
    }
}

}  // namespace tolvane::cli::Output
