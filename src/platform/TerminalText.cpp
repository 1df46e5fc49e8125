/*
 * Escapes text for a terminal character by character, keeping printable UTF-8 and writing controls
 * and stray bytes as escapes.
 */
#include "platform/TerminalText.h"

#include "platform/Utf8.h"

namespace tolvane::platform::terminalText {

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789abcdef";
    const char escaped[] = {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
    out.append(escaped, sizeof escaped);
}

}  // namespace

std::string visible(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        length = utf8::characterLength(text, at);
        // Length 0 means the byte begins no UTF-8 character. That byte alone is written in hex,
        // e.g. 0xff gives "\xff", while ESC gives "\x1b" and U+009B gives "\xc2\x9b".
        const char32_t c = length ? utf8::codePoint(text, at, length) : 0;
        if (length && !isControl(c)) {
            out.append(text.substr(at, length));
        } else if (length && c == '\n') {
            out += "\\n";
        } else if (length && c == '\t') {
            out += "\\t";
        } else if (length && c == '\r') {
            out += "\\r";
        } else {
            // A control character, or a byte that begins no character.
            if (!length) length = 1;
            for (std::size_t i = 0; i < length; ++i) appendHex(out, static_cast<unsigned char>(text[at + i]));
        }
    }
    return out;
}

}  // namespace tolvane::platform::terminalText
