/*
 * Builds the crash report on the base event's stamp and writes it as the map that is sent, adding
 * the session only when one was given.
 */
#include "analytics/TLYError.h"

namespace tolvane::analytics {

TLYError::TLYError(std::string context, std::optional<std::string> sessionId, double now)
    : TLYBaseEvent("error", std::move(sessionId), now), context_(std::move(context)) {}

platform::ValueMap TLYError::attributes() const {
    platform::ValueMap map{{"date", date()}, {"time", time()}, {"message_type", "error"}, {"context", context_}};
    if (sessionId()) map.set("session_id", *sessionId());
    return map;
}

}  // namespace tolvane::analytics
