#pragma once

#include <optional>
#include <string>
#include <string_view>

// Moments as other programs exchange them: ISO 8601 with the UTC offset of the
// local time zone ("2026-05-04T09:00:00+08:00"), and the basic UTC form that
// Timewarrior writes ("20260504T010000Z"). A moment is whole seconds since 1970.
namespace tolvane::model::isoTime {

// The local time of a timestamp text with its offset.
std::string textOfStamp(std::string_view timestamp);
std::string textOfSeconds(long long seconds);
// Appends textOfSeconds(seconds), for writers of many times.
void appendTextOfSeconds(std::string& out, long long seconds);

// "yyyy-MM-ddTHH:mm:ss" followed by "Z", "±HH:MM" or "±HHMM"; a text without
// an offset names no single moment and is refused.
std::optional<long long> secondsOfText(std::string_view text);

// "yyyyMMddTHHmmssZ".
std::optional<long long> secondsOfBasicUtcText(std::string_view text);

}  // namespace tolvane::model::isoTime
