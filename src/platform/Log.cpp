#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/TerminalText.h"

namespace tolvane::platform {

namespace {

bool enabled() {
    const char* value = std::getenv("TOLVANE_LOG");
    return !(value && std::strcmp(value, "0") == 0);
}

}  // namespace

void log(std::string_view line) {
    if (!enabled()) return;
    // A line may repeat outside text (a setting, a path, a server's answer):
    // it stays one line and cannot steer the terminal.
    const std::string shown = terminalText::visible(line);
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "tolvane: %.*s\n", static_cast<int>(shown.size()), shown.data());
}

}  // namespace tolvane::platform
