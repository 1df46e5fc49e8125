#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 as the program keeps every text: well-formed, with no overlong forms,
// no encoded surrogates and nothing beyond U+10FFFF. What the store or a file
// holds otherwise (an old store, another program's write) is repaired on the
// way out, so that whatever is written can be read back.
namespace tolvane::platform::utf8 {

// U+FFFD, which stands for each byte that begins no character.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Bytes of the well-formed character that starts at `at` (1 for ASCII), or 0
// when the bytes there begin none (a stray or missing continuation byte, a
// character cut short by the end of the text).
std::size_t characterLength(std::string_view text, std::size_t at);

// The code point of the well-formed character of `length` bytes at `at`.
char32_t codePoint(std::string_view text, std::size_t at, std::size_t length);

// The offset of the first byte from `at` on that begins no character, or the
// text's size when there is none.
std::size_t firstStrayByte(std::string_view text, std::size_t at);

bool isValid(std::string_view text);

// Appends the text with every byte that begins no character replaced by
// U+FFFD, one for each; answers whether anything was replaced.
bool appendRepaired(std::string& out, std::string_view text);
std::string repaired(std::string_view text);

}  // namespace tolvane::platform::utf8
