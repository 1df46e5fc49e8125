#pragma once

namespace tolvane::platform {

// Whether a window could be shown: a display server named in the environment
// (DISPLAY, WAYLAND_DISPLAY) or a Qt platform chosen outright (QT_QPA_PLATFORM,
// "offscreen" in the tests). Without one, a window program cannot start.
bool displayAvailable();

}  // namespace tolvane::platform
