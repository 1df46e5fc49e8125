#pragma once

#include <string>

#include "analytics/TLYBaseEvent.h"

namespace tolvane::analytics {

// A crash report.
class TLYError final : public TLYBaseEvent {
public:
    TLYError(std::string context, std::optional<std::string> sessionId, double now = currentTime());

    const std::string& context() const { return context_; }

    // "date", "time", "message_type" = "error", "context", and "session_id" when
    // there is a session (a crash before the first session has none).
    platform::ValueMap attributes() const override;

private:
    std::string context_;
};

}  // namespace tolvane::analytics
