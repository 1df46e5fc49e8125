/*
 * Chooses the display mode once, from the environment, unless setMode() comes first; a
 * function-local static holds the choice, and size() gives the window's points from it.
 */
#include "toolkit/Display.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace tolvane::toolkit {

namespace {

std::optional<Display::Mode>& chosen() {
    static std::optional<Display::Mode> mode;
    return mode;
}

}  // namespace

Display::Mode Display::mode() {
    if (!chosen()) {
        const char* setting = std::getenv("TOLVANE_DISPLAY");
        // Any other value, or no variable at all, gives Tall.
        chosen() = setting && std::strcmp(setting, "640x960") == 0 ? Mode::Short : Mode::Tall;
    }
    return *chosen();
}

void Display::setMode(Mode mode) { chosen() = mode; }

QSize Display::size() { return isTall() ? QSize(320, 568) : QSize(320, 480); }

}  // namespace tolvane::toolkit
