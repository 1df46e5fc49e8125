/*
 * Keeps a single settings object, made on first call, for every caller.
 */
#include "ui/ToastSettings.h"

namespace tolvane::ui {

ToastSettings& ToastSettings::shared() {
    static ToastSettings settings;
    return settings;
}

}  // namespace tolvane::ui
