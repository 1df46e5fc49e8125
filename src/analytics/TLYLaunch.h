#pragma once

#include "analytics/TLYBaseEvent.h"

namespace tolvane::analytics {

// The start of a session.
class TLYLaunch final : public TLYBaseEvent {
public:
    explicit TLYLaunch(std::optional<std::string> sessionId, double now = currentTime());
};

}  // namespace tolvane::analytics
