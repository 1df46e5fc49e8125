/*
 * A launch is the base event tagged "launch", with its session and stamp.
 */
#include "analytics/TLYLaunch.h"

namespace tolvane::analytics {

TLYLaunch::TLYLaunch(std::optional<std::string> sessionId, double now)
    : TLYBaseEvent("launch", std::move(sessionId), now) {}

}  // namespace tolvane::analytics
