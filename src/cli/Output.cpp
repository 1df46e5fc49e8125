#include "cli/Output.h"

#include <cstdio>
#include <vector>

namespace tolvane::cli::Output {

namespace {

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

void writeText(std::ostream& out, std::string_view text) {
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

int displayWidth(std::string_view text) {
    int width = 0;
    for (std::size_t at = 0; at < text.size();) width += isWide(nextCharacter(text, at)) ? 2 : 1;
    return width;
}

std::string fit(std::string_view text, int width) {
    if (displayWidth(text) <= width)
        return std::string(text) + std::string(static_cast<std::size_t>(width - displayWidth(text)), ' ');
    std::string cut;
    int used = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t begin = at;
        const int w = isWide(nextCharacter(text, at)) ? 2 : 1;
        if (used + w > width - 1) break;
        cut.append(text.substr(begin, at - begin));
        used += w;
    }
    cut += "…";
    ++used;
    return cut + std::string(static_cast<std::size_t>(width - used), ' ');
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
