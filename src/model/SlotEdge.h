#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::model {

// Where a slot begins or ends on the day's grid: 0 is 7:00, each step half an
// hour on, 34 the end of the day ("24:00", whose instant is 23:59). Slot i runs
// from edge i to edge i + 1.
class SlotEdge {
public:
    static constexpr int kFirst = 0;
    static constexpr int kLast = 34;

    // An index outside 0 … 34 is clamped to the nearest edge.
    constexpr explicit SlotEdge(int index) : index_(index < kFirst ? kFirst : index > kLast ? kLast : index) {}

    static constexpr SlotEdge dayStart() { return SlotEdge(kFirst); }
    static constexpr SlotEdge dayEnd() { return SlotEdge(kLast); }
    // The edge a clock text names ("9:00", "09:30", "24:00"); nothing for any other text.
    static std::optional<SlotEdge> fromText(std::string_view text);

    constexpr int index() const { return index_; }
    // "7:00", "7:30" … "24:00".
    std::string text() const;
    // The minute of the day whose instant the edge stands at: 7:00 is 420, the
    // end of the day 23:59 (1439), so that it lies on the same calendar day.
    constexpr int minuteOfDay() const { return index_ == kLast ? 23 * 60 + 59 : 7 * 60 + 30 * index_; }

    constexpr auto operator<=>(const SlotEdge&) const = default;

private:
    int index_;
};

// Whole slots of a day's grid: from edge `from` up to edge `to`.
struct SlotRange {
    SlotEdge from;
    SlotEdge to;

    int slotCount() const { return to > from ? to.index() - from.index() : 0; }
    bool operator==(const SlotRange&) const = default;
};

}  // namespace tolvane::model
