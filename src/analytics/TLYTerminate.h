#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analytics/TLYBaseEvent.h"

namespace tolvane::analytics {

// The end of a session, with the pages seen in it and the last known location.
class TLYTerminate final : public TLYBaseEvent {
public:
    // A page name and the whole seconds it was shown.
    using PageView = std::pair<std::string, std::int64_t>;

    explicit TLYTerminate(std::optional<std::string> sessionId, double now = currentTime());

    double duration = 0;  // seconds
    std::vector<PageView> pageViews;
    double latitude = 0;
    double longitude = 0;
    std::int64_t gpsTime = 0;  // milliseconds since 1970

    // The base members, "duration", "activities" when pages were seen, "lat" and
    // "lng" when both are known (non-zero), "gps_time" when above 0.
    platform::ValueMap attributes() const override;
};

}  // namespace tolvane::analytics
