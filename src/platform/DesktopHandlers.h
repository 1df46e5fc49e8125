#pragma once

#include <string_view>

// What the desktop opens things with, as the XDG MIME Applications rules tell
// it: the associations in mimeapps.list (in $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS
// and the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS) and the
// types the installed desktop entries say they take. The program asks before
// it hands over a link the desktop would otherwise drop without a word.
namespace tolvane::platform::DesktopHandlers {

// Whether some installed program takes this type ("x-scheme-handler/mailto"):
// a desktop entry that a mimeapps.list names as its default or adds for it,
// or that lists it among its types and no mimeapps.list removes from it.
bool hasHandlerFor(std::string_view mimeType);

}  // namespace tolvane::platform::DesktopHandlers
