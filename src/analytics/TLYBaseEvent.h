#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace tolvane::analytics {

// A record of the analytics client, stamped when it is made. Only its attribute
// map is kept once it is collected; the object itself goes away.
class TLYBaseEvent {
public:
    virtual ~TLYBaseEvent() = default;

    // Seconds since 1970 with their fraction: the stamp of records made now.
    static double currentTime();

    const std::string& type() const { return type_; }
    const std::string& date() const { return date_; }
    const std::string& time() const { return time_; }
    double ts() const { return ts_; }
    const std::optional<std::string>& sessionId() const { return sessionId_; }
    void setSessionId(std::optional<std::string> sessionId) { sessionId_ = std::move(sessionId); }

    // "date", "time" and "session_id" when there is one.
    virtual platform::ValueMap attributes() const;

protected:
    // The local date and time of `now` (seconds since 1970) become the stamp.
    TLYBaseEvent(std::string type, std::optional<std::string> sessionId, double now);

private:
    std::string type_;
    std::string date_;
    std::string time_;
    std::optional<std::string> sessionId_;
    double ts_;
};

// Whole milliseconds from `since` to `now` (both seconds since 1970), held to 32 bits.
std::int32_t elapsedMilliseconds(double since, double now);

}  // namespace tolvane::analytics
