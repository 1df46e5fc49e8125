#pragma once

#include <cstdint>
#include <string>

#include "model/SyncStamp.h"

namespace tolvane::model {

// The stamps one device gives its changes. A stamp is never below one the
// clock has given or seen: when the wall clock has not moved past the last
// stamp (two changes in one millisecond, a clock set back, a clock behind
// another device's) the counter goes up instead. So a change made after seeing
// another always sorts after it, whatever the wall clocks say.
class HybridClock {
public:
    explicit HybridClock(std::string device, std::int64_t wall = 0, std::int64_t counter = 0);

    // The stamp of a change made now, `physicalMilliseconds` being the wall clock.
    SyncStamp tick(std::int64_t physicalMilliseconds);
    // Takes note of a change made elsewhere: every later tick sorts after it.
    void observe(const SyncStamp& remote);

    const std::string& device() const { return device_; }
    // The last stamp's wall and counter, to be kept until the next run.
    std::int64_t wall() const { return wall_; }
    std::int64_t counter() const { return counter_; }

    // The wall clock now, in milliseconds since 1970.
    static std::int64_t systemMilliseconds();

private:
    std::string device_;
    std::int64_t wall_;
    std::int64_t counter_;
};

}  // namespace tolvane::model
