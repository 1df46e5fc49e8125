#pragma once

#include <string>
#include <string_view>

// Text from outside (a file, the store, an argument, a setting) on its way to
// a terminal or the log: it must neither break its line nor steer the
// terminal (a title, a cleared screen, a moved cursor).
namespace tolvane::platform::terminalText {

// The text with every control character escaped: "\n", "\t" and "\r" as
// such, the other C0 controls, DEL and the C1 controls (U+0080–U+009F) as
// their bytes in hexadecimal ("\x1b", "\xc2\x9b"), as is each byte that
// begins no UTF-8 character. Everything else is kept.
std::string visible(std::string_view text);

}  // namespace tolvane::platform::terminalText
