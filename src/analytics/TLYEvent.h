#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "analytics/TLYBaseEvent.h"

namespace tolvane::analytics {

// A custom event: an identifier, an optional label, a count and, for timed
// events, a duration.
class TLYEvent final : public TLYBaseEvent {
public:
    static constexpr std::size_t kMaxLabelBytes = 256;

    // A label over kMaxLabelBytes is announced with a warning and cut to whole
    // characters within the limit.
    TLYEvent(std::string eventId, std::optional<std::string> label, std::int32_t acc,
             std::optional<std::string> sessionId, double now = currentTime());

    const std::string& eventId() const { return eventId_; }
    const std::optional<std::string>& label() const { return label_; }
    std::int32_t acc() const { return acc_; }
    std::int32_t du() const { return du_; }
    void setDu(std::int32_t du) { du_ = du; }
    // The time since the stamp, in whole milliseconds.
    void updateDu(double now = currentTime()) { du_ = elapsedMilliseconds(ts(), now); }

    // "date", "time", "label" when non-empty, "ts" when non-zero, "tag", "acc"
    // and "du" when 1 or more, "session_id" when there is a session.
    platform::ValueMap attributes() const override;

private:
    std::string eventId_;
    std::optional<std::string> label_;
    std::int32_t acc_;
    std::int32_t du_ = 0;
};

}  // namespace tolvane::analytics
