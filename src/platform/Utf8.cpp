/*
 * Checks and repairs UTF-8 text. characterLength checks one character against the ranges its lead
 * byte allows. firstStrayByte scans for the first byte that begins no character, skipping eight
 * ASCII bytes at a time. isValid and appendRepaired are built on that scan. appendRepaired copies
 * the good runs between stray bytes and writes U+FFFD in place of each stray byte.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace tolvane::platform::utf8 {

namespace {

// Whether the eight bytes from `p` are all ASCII: most texts are, and they
// are checked a word at a time.
bool allAscii(const char* p) {
    std::uint64_t word;
    // memcpy reads the word without needing alignment; the caller checks first that eight bytes
    // remain.
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

}  // namespace

std::size_t firstStrayByte(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        if (text.size() - at >= 8 && allAscii(text.data() + at)) {
            at += 8;
            continue;
        }
        const std::size_t length = characterLength(text, at);
        if (length == 0) return at;
        at += length;
    }
    return text.size();
}

std::size_t characterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // low and high bound only the second byte; by default they allow any continuation byte, and
    // the lead bytes E0, ED, F0 and F4 narrow them.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    // A character cut short by the end counts as none: "\xE2\x82" as the last two bytes needs 3
    // and gets 0.
    if (text.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

char32_t codePoint(std::string_view text, std::size_t at, std::size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return lead;
    // 0x7F >> length keeps the lead's payload bits. For E2 82 AC, 0xE2 & 0x0F is 0x2, then (0x2 <<
    // 6) | 0x02 is 0x82, then (0x82 << 6) | 0x2C is 0x20AC.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return c;
}

bool isValid(std::string_view text) { return firstStrayByte(text, 0) == text.size(); }

bool appendRepaired(std::string& out, std::string_view text) {
    std::size_t run = 0;  // start of the bytes not yet appended
    for (std::size_t stray = firstStrayByte(text, 0); stray < text.size(); stray = firstStrayByte(text, run)) {
        out.append(text.substr(run, stray - run));
        out.append(kReplacement);
        // Only the stray byte is replaced and the scan resumes right after it. So "\xE2\x82A"
        // becomes two U+FFFD and then "A", because 0x82 alone begins nothing either.
        run = stray + 1;
    }
    // run stays 0 only when no stray byte was found, empty text included; the text is then
    // appended whole.
    if (run == 0) {
        out.append(text);
        return false;
    }
    out.append(text.substr(run));
    return true;
}

std::string repaired(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendRepaired(out, text);
    return out;
}

}  // namespace tolvane::platform::utf8
