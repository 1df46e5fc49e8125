#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Types.h"

// Moments as other programs exchange them: ISO 8601 with the UTC offset of the
// local time zone ("2026-05-04T09:00:00+08:00"), and the basic UTC form that
// Timewarrior writes ("20260504T010000Z").
namespace tolvane::model::isoTime {

// The local time of a moment with its offset. An offset of whole minutes is
// written as one ("+08:00"); an offset with seconds, which ISO 8601 cannot
// write (local mean time before a zone adopted standard time: Shanghai's
// +08:05:43), is written in UTC ("Z") instead, so the text always names the
// exact instant.
std::string textOf(Moment moment);
// Appends textOf(moment), for writers of many times.
void appendTextOf(std::string& out, Moment moment);

// "yyyy-MM-ddTHH:mm:ss" followed by "Z", "±HH:MM" or "±HHMM"; a text without
// an offset names no single moment and is refused.
std::optional<Moment> momentOfText(std::string_view text);

// "yyyyMMddTHHmmssZ".
std::optional<Moment> momentOfBasicUtcText(std::string_view text);

}  // namespace tolvane::model::isoTime
