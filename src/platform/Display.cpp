#include "platform/Display.h"

#include <cstdlib>
#include <initializer_list>

namespace tolvane::platform {

bool displayAvailable() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value) return true;
    return false;
}

}  // namespace tolvane::platform
