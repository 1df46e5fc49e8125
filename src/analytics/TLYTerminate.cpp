/*
 * Extends the base event map with the session's length, page views and location, adding each
 * optional member only when it holds a value.
 */
#include "analytics/TLYTerminate.h"

namespace tolvane::analytics {

TLYTerminate::TLYTerminate(std::optional<std::string> sessionId, double now)
    : TLYBaseEvent("terminate", std::move(sessionId), now) {}

platform::ValueMap TLYTerminate::attributes() const {
    platform::ValueMap map = TLYBaseEvent::attributes();
    map.set("duration", duration);
    if (!pageViews.empty()) {
        platform::ValueArray activities;
        activities.reserve(pageViews.size());
        // Each page view becomes a pair array, name then seconds: {"Home", 12} gives ["Home", 12].
        for (const auto& [page, seconds] : pageViews) activities.emplace_back(platform::ValueArray{page, seconds});
        map.set("activities", std::move(activities));
    }
    // A point on the equator or the prime meridian has one zero coordinate, so it is left out too.
    if (latitude != 0 && longitude != 0) {
        map.set("lat", latitude);
        map.set("lng", longitude);
    }
    if (gpsTime > 0) map.set("gps_time", gpsTime);
    return map;
}

}  // namespace tolvane::analytics
