#include "model/Slots.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "model/Calendar.h"

namespace tolvane::model::slots {

namespace cal = calendar;

namespace {

struct CategoryColor {
    std::string_view name;
    std::uint32_t color;
};

constexpr std::array<CategoryColor, 5> kColors = {{
    {"高效工作", 0xFEFE56},
    {"尽情娱乐", 0x06B1EB},
    {"休息放松", 0x91D164},
    {"强迫工作", 0xFFBF42},
    {"无效工作", 0xF1001A},
}};

// Slot i ends where slot i + 1 begins; the last slot ends at 23:59.
std::string slotEndText(int slot) { return slot + 1 == kSlotCount ? "23:59" : edgeText(slot + 1); }

}  // namespace

bool isCategory(std::string_view name) {
    return std::find(kCategories.begin(), kCategories.end(), name) != kCategories.end();
}

std::string edgeText(int boundary) { return std::to_string(7 + boundary / 2) + ":" + (boundary % 2 ? "30" : "00"); }

int boundaryOf(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3) return -1;
    int hour = -1, minute = -1;
    auto [hourEnd, hourError] = std::from_chars(text.data(), text.data() + colon, hour);
    auto [minuteEnd, minuteError] = std::from_chars(text.data() + colon + 1, text.data() + text.size(), minute);
    if (hourError != std::errc() || minuteError != std::errc() || hourEnd != text.data() + colon ||
        minuteEnd != text.data() + text.size())
        return -1;
    if (minute != 0 && minute != 30) return -1;
    const int boundary = (hour - 7) * 2 + minute / 30;
    return boundary >= 0 && boundary <= kLastBoundary ? boundary : -1;
}

std::string edgeTextForStamp(int boundary) { return boundary == kLastBoundary ? "23:59" : edgeText(boundary); }

std::uint32_t categoryColor(std::string_view category) {
    for (const auto& entry : kColors)
        if (entry.name == category) return entry.color;
    return kFallbackColor;
}

namespace {

// From 7:00 to 23:59 is 16 h 59 min of clock time. When exactly that much real
// time passes between the two, the clocks did not change in between and every
// slot edge lies a whole number of half hours after 7:00.
constexpr long long kClockDay = (16 * 60 + 59) * 60;

std::vector<SlotRow> slotsFromEdges(long long from, const std::string& last) {
    std::vector<SlotRow> rows;
    rows.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot)
        rows.push_back({.start = std::to_string(from + 1800LL * slot),
                        .end = slot + 1 == kSlotCount ? last : std::to_string(from + 1800LL * (slot + 1)),
                        .event = std::nullopt});
    return rows;
}

}  // namespace

std::vector<SlotRow> freeSlots(Moment day) {
    const std::string first = cal::stampAt(edgeText(0), day);
    const std::string last = cal::stampAt(slotEndText(kSlotCount - 1), day);
    const long long from = cal::timestampValue(first);
    if (from != 0 && cal::timestampValue(last) - from == kClockDay) return slotsFromEdges(from, last);
    // A zone that changes its clocks during the day: convert each edge on its own.
    std::vector<SlotRow> rows;
    rows.reserve(kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot)
        rows.push_back({.start = cal::stampAt(edgeText(slot), day),
                        .end = cal::stampAt(slotEndText(slot), day),
                        .event = std::nullopt});
    return rows;
}

std::vector<SlotRow> freeSlotsOfSpan(const DaySpan& daySpan) {
    // A day span holds the day's 7:00 and 23:59: usually all it takes.
    const long long from = cal::timestampValue(daySpan.start);
    if (from != 0 && cal::timestampValue(daySpan.end) - from == kClockDay && std::to_string(from) == daySpan.start)
        return slotsFromEdges(from, daySpan.end);
    return freeSlots(cal::momentOf(daySpan.start).value_or(Moment{}));
}

std::vector<long long> slotStartsOfDays(Moment firstDay, Moment lastDay) {
    std::vector<long long> starts;
    const long long lastDayStart = cal::timestampValue(cal::stampAt(edgeText(0), lastDay));
    // The local offset of an instant, and whether it reads as `hour`:`minute` there.
    const auto reading = [](long long seconds, int hour, int minute, long& offset) {
        const std::time_t t = static_cast<std::time_t>(seconds);
        std::tm parts{};
        ::localtime_r(&t, &parts);
        offset = parts.tm_gmtoff;
        return parts.tm_hour == hour && parts.tm_min == minute && parts.tm_sec == 0;
    };
    Moment day = firstDay;
    std::vector<SlotRow> rows = freeSlots(day);
    long long dayStart = cal::timestampValue(rows.front().start);
    bool evenDay = false;  // the day's slots lie whole half hours after dayStart, and `rows` is not theirs
    while (dayStart <= lastDayStart) {
        if (evenDay) {
            for (int slot = 0; slot < kSlotCount; ++slot) starts.push_back(dayStart + 1800LL * slot);
        } else {
            for (const SlotRow& row : rows) starts.push_back(cal::timestampValue(row.start));
        }
        // The next 7:00 is a day of seconds on when the offset stays the same
        // through the next day's 23:59; else the calendar finds it.
        long offset = 0, nextOffset = 0, endOffset = 0;
        const long long next = dayStart + 86400;
        reading(dayStart, 7, 0, offset);
        evenDay = reading(next, 7, 0, nextOffset) && reading(next + kClockDay, 23, 59, endOffset) &&
                  offset == nextOffset && offset == endOffset;
        if (evenDay) {
            dayStart = next;
            day = Moment(std::chrono::seconds(next));
            continue;
        }
        day = cal::addDays(day, 1);
        rows = freeSlots(day);
        const long long following = cal::timestampValue(rows.front().start);
        if (following <= dayStart) break;  // no later day to be found
        dayStart = following;
    }
    return starts;
}

std::vector<SlotRow> freeSlotsWithin(std::string_view from, std::string_view to, Moment day) {
    const long long first = cal::timestampValue(from), last = cal::timestampValue(to);
    std::vector<SlotRow> covered;
    for (SlotRow& row : freeSlots(day)) {
        // Where the clock skips forward, the skipped half hours begin at the same
        // instants as the ones after them: one record for each instant.
        const auto same = [&row](const SlotRow& earlier) { return earlier.start == row.start; };
        if (std::any_of(covered.begin(), covered.end(), same)) continue;
        if (cal::timestampValue(row.start) >= first && cal::timestampValue(row.end) <= last)
            covered.push_back(std::move(row));
    }
    return covered;
}

}  // namespace tolvane::model::slots
