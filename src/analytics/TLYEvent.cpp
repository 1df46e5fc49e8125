/*
 * Builds a custom event. The constructor trims an oversized label before storing it, and
 * attributes() writes only the members that carry a value, so unset defaults never reach the
 * record.
 */
#include "analytics/TLYEvent.h"

#include "analytics/TLYUtil.h"
#include "analytics/TLYWarning.h"

namespace tolvane::analytics {

TLYEvent::TLYEvent(std::string eventId, std::optional<std::string> label, std::int32_t acc,
                   std::optional<std::string> sessionId, double now)
    : TLYBaseEvent("event", std::move(sessionId), now), eventId_(std::move(eventId)), acc_(acc) {
    // size() counts bytes, not characters: a 300-byte label of 100 three-byte characters is cut to
    // 255 bytes, which is 85 whole characters.
    if (label && label->size() > kMaxLabelBytes) {
        TLYWarning::write("(Warning) Tally event label (" + *label + ") max bytes length > " +
                          std::to_string(kMaxLabelBytes));
        label = TLYUtil::getString(*label, kMaxLabelBytes);
    }
    label_ = std::move(label);
}

platform::ValueMap TLYEvent::attributes() const {
    platform::ValueMap map{{"date", date()}, {"time", time()}};
    if (label_ && !label_->empty()) map.set("label", *label_);
    if (ts() != 0) map.set("ts", ts());
    map.set("tag", eventId_);
    if (acc_ >= 1) map.set("acc", acc_);
    if (du_ >= 1) map.set("du", du_);
    if (sessionId()) map.set("session_id", *sessionId());
    return map;
}

}  // namespace tolvane::analytics
