/*
 * Sends each warning line to the installed listener or, when none is set, to the platform log,
 * with one mutex guarding the listener slot.
 */
#include "analytics/TLYWarning.h"

#include <mutex>
#include <utility>

#include "platform/Log.h"

namespace tolvane::analytics::TLYWarning {

namespace {

std::mutex& listenerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(std::string_view)>& listenerSlot() {
    static std::function<void(std::string_view)> listener;
    return listener;
}

}  // namespace

void write(std::string_view line) {
    // The lock stays held while the listener runs, so a listener must not call write or
    // setListener itself, as std::mutex is not recursive.
    std::lock_guard lock(listenerMutex());
    if (listenerSlot())
        listenerSlot()(line);
    else
        platform::log(line);
}

void setListener(std::function<void(std::string_view)> listener) {
    std::lock_guard lock(listenerMutex());
    listenerSlot() = std::move(listener);
}

}  // namespace tolvane::analytics::TLYWarning
