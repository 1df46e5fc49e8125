#pragma once

namespace tolvane::platform {

// Whether a window could be shown: a display server named in the environment
// (DISPLAY, WAYLAND_DISPLAY) that answers, or a Qt platform chosen outright
// (QT_QPA_PLATFORM: "offscreen" in the tests, or "xcb" or "wayland", whose
// server must answer). A display named but not there (a server that has
// ended, a number that names none) is no display: a window program could
// only abort.
bool displayAvailable();

}  // namespace tolvane::platform
