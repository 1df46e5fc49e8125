#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/Value.h"

// Small helpers for what the command line prints.
namespace tolvane::cli::Output {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view text);
// The text as a terminal line may show it: control characters (a newline, an
// escape sequence) and bytes that are not UTF-8 appear escaped ("\n", "\x1b"),
// so that one record always stays on one line and cannot steer the terminal.
std::string visible(std::string_view text);

// Columns a text takes in a terminal: Chinese characters take two.
int displayWidth(std::string_view text);
// The visible text padded with blanks to `width` columns, or cut (with "…") so
// that the last column stays blank: a text never runs into the next column.
// With a colour the text (not the padding) is painted, so columns line up the same.
std::string fit(std::string_view text, int width, std::optional<std::uint32_t> colour = std::nullopt);

// A text as a terminal shows it on a 0xRRGGBB background: black letters on the
// colour read on light and dark terminals alike. The escapes take no columns.
std::string painted(std::string_view text, std::uint32_t colour);
// Whether painting `out` helps a person: it is standard output, a terminal, and
// NO_COLOR (https://no-color.org) is unset or empty.
bool paintsOn(const std::ostream& out);

// Compact JSON of a value, one line. Bytes that are not UTF-8 become U+FFFD,
// so the output is JSON whatever the store holds, and every control character
// (DEL and the C1 controls too) is escaped, so none reaches a terminal raw.
void writeJson(std::ostream& out, const platform::Value& value);

}  // namespace tolvane::cli::Output
