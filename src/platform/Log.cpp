#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tolvane::platform {

namespace {

bool enabled() {
    static const bool on = [] {
        const char* value = std::getenv("TOLVANE_LOG");
        return !(value && std::strcmp(value, "0") == 0);
    }();
    return on;
}

}  // namespace

void log(std::string_view line) {
    if (!enabled()) return;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "tolvane: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace tolvane::platform
