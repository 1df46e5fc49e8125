#pragma once

#include <string_view>

namespace tolvane::platform {

// The platform log: one line per call on standard error, its control
// characters escaped (a line break as "\n", an escape as "\x1b").
// TOLVANE_LOG=0 silences it.
void log(std::string_view line);

}  // namespace tolvane::platform
