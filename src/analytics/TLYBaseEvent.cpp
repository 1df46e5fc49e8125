/*
 * Stamps analytics records with the time they were made and turns them into attribute maps. It
 * also measures the milliseconds between two stamps, held within 32 bits.
 */
#include "analytics/TLYBaseEvent.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "analytics/TLYUtil.h"

namespace tolvane::analytics {

double TLYBaseEvent::currentTime() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

TLYBaseEvent::TLYBaseEvent(std::string type, std::optional<std::string> sessionId, double now)
    : type_(std::move(type)), sessionId_(std::move(sessionId)), ts_(now) {
    // Flooring drops the fraction, so the date and time strings name the whole second the stamp
    // falls in.
    const auto moment = static_cast<std::time_t>(std::floor(now));
    date_ = TLYUtil::dateString(moment);
    time_ = TLYUtil::timeString(moment);
}

platform::ValueMap TLYBaseEvent::attributes() const {
    platform::ValueMap map{{"date", date_}, {"time", time_}};
    if (sessionId_) map.set("session_id", *sessionId_);
    return map;
}

std::int32_t elapsedMilliseconds(double since, double now) {
    // Subtracts in milliseconds, then truncates toward zero. For example, since 100.25 and now
    // 100.5 gives 250. A NaN fails both comparisons below and so yields the minimum.
    const double elapsed = std::trunc(now * 1000.0 - since * 1000.0);
    // A clock set back, or a record kept for weeks, must not wrap around.
    if (!(elapsed > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (!(elapsed < std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(elapsed);
}

}  // namespace tolvane::analytics
