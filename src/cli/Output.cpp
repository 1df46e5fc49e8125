/*
 * Prepares text for terminal tables. It decodes UTF-8 by hand to count columns, and characters in
 * the listed wide ranges take two. fit runs text through visible(), then pads or cuts it to an
 * exact column count and can paint its background. paintsOn decides whether colour is used, and
 * writeJson prints values with every control character escaped.
 */
#include "cli/Output.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "platform/JsonWriter.h"
#include "platform/TerminalText.h"
#include "platform/Utf8.h"

namespace tolvane::cli::Output {

namespace {

// Decodes one UTF-8 character at `at`, advancing it; a stray byte reads as itself.
char32_t nextCharacter(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The length comes from the lead byte's high bits. A continuation byte, an invalid lead, or a
    // sequence cut short by the end of the text each read as one byte.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (at + static_cast<std::size_t>(length) > text.size()) length = 1;
    // The mask keeps only the lead's payload bits, for example 0x1F for a two-byte lead.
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

}  // namespace

bool isValidUtf8(std::string_view text) { return platform::utf8::isValid(text); }

std::string visible(std::string_view text) { return platform::terminalText::visible(text); }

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
        // With width 10 and twelve narrow characters, eight are kept, the ellipsis counts as one
        // column (9), and one space pads the rest.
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
    // Colour goes on before the padding, so the background covers the text but not the trailing
    // spaces.
    if (colour) cut = painted(cut, *colour);
    return cut + std::string(static_cast<std::size_t>(width - used), ' ');
}

std::string painted(std::string_view text, std::uint32_t colour) {
    char start[40];
    // The text is black on a 24-bit background read from 0xRRGGBB, so 0x336699 gives 51;102;153.
    std::snprintf(start, sizeof start, "\x1b[38;2;0;0;0;48;2;%u;%u;%um", (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu,
                  colour & 0xFFu);
    return start + std::string(text) + "\x1b[0m";
}

bool paintsOn(const std::ostream& out) {
    const char* noColor = std::getenv("NO_COLOR");
    if (noColor && *noColor) return false;
    // Colour is used only when writing to the process's standard output and that output is a
    // terminal.
    return out.rdbuf() == std::cout.rdbuf() && ::isatty(STDOUT_FILENO) == 1;
}

void writeJson(std::ostream& out, const platform::Value& value) {
    // Output a person may read on a terminal: no control character reaches it raw.
    platform::JsonWriter writer({.controls = platform::JsonWriter::Controls::AllEscaped});
    std::string text;
    // A value the writer refuses prints as null rather than as nothing.
    if (!writer.write(value, text)) text = "null";
    out << text;
}

}  // namespace tolvane::cli::Output
