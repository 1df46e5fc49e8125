/*
 * Keeps one device's last wall time and counter: tick advances them for local changes, and observe
 * raises them to a later remote stamp.
 */
#include "model/HybridClock.h"

#include <chrono>
#include <utility>

namespace tolvane::model {

HybridClock::HybridClock(std::string device, std::int64_t wall, std::int64_t counter)
    : device_(std::move(device)), wall_(wall), counter_(counter) {}

SyncStamp HybridClock::tick(std::int64_t physicalMilliseconds) {
    // For example, with wall_ 1000 and counter_ 2, tick(999) gives (1000, 3) and tick(1001) gives
    // (1001, 0).
    if (physicalMilliseconds > wall_) {
        wall_ = physicalMilliseconds;
        counter_ = 0;
    } else {
        ++counter_;
    }
    return {wall_, counter_, device_};
}

void HybridClock::observe(const SyncStamp& remote) {
    // Wall time is compared first, then counter; the device is not compared. An equal or earlier
    // stamp leaves the clock unchanged.
    if (remote.wall > wall_ || (remote.wall == wall_ && remote.counter > counter_)) {
        wall_ = remote.wall;
        counter_ = remote.counter;
    }
}

std::int64_t HybridClock::systemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tolvane::model
