/*
 * Converts between clock texts and edges of the day's grid: fromText takes "H:MM" or "HH:MM" on a
 * whole or half hour from 7:00 to 24:00, and text writes an edge back without a leading zero.
 */
#include "model/SlotEdge.h"

#include <charconv>

namespace tolvane::model {

std::optional<SlotEdge> SlotEdge::fromText(std::string_view text) {
    const auto colon = text.find(':');
    // The hour takes one or two characters before the colon, and exactly two follow it.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return std::nullopt;
    int hour = -1, minute = -1;
    const auto [hourEnd, hourError] = std::from_chars(text.data(), text.data() + colon, hour);
    const auto [minuteEnd, minuteError] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), minute);
    if (hourError != std::errc() || minuteError != std::errc() || hourEnd != text.data() + colon ||
        minuteEnd != text.data() + text.size())
        return std::nullopt;
    if (minute != 0 && minute != 30) return std::nullopt;
    // "9:30" gives (9 - 7) * 2 + 1 = 5; an hour before 7 gives a negative index, which the range
    // check refuses.
    const int index = (hour - 7) * 2 + minute / 30;
    if (index < kFirst || index > kLast) return std::nullopt;
    return SlotEdge(index);
}

std::string SlotEdge::text() const {
    return std::to_string(7 + index_ / 2) + (index_ % 2 ? ":30" : ":00");
}

}  // namespace tolvane::model
