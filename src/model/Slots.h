#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Types.h"

// The day's grid: 34 half-hour slots from 7:00 to midnight, the five categories
// and their colours, and the free slot rows of a day.
namespace tolvane::model::slots {

inline constexpr int kSlotCount = 34;
// Boundary 34 is the end of the day: "24:00" as text, 23:59 as a timestamp.
inline constexpr int kLastBoundary = 34;

// In the order the category menu and the category picker list them.
inline constexpr std::array<std::string_view, 5> kCategories = {"高效工作", "尽情娱乐", "休息放松", "强迫工作",
                                                                "无效工作"};
inline constexpr std::uint32_t kFallbackColor = 0x73AC3F;

bool isCategory(std::string_view name);

// "7:00" for 0, "7:30" for 1, ... "24:00" for 34.
std::string edgeText(int boundary);
// The boundary a clock text names ("9:00", "09:30", "24:00"), or -1 when it names none.
int boundaryOf(std::string_view text);
// The text used for a boundary's timestamp: as edgeText, but the end of the day is "23:59".
std::string edgeTextForStamp(int boundary);

std::uint32_t categoryColor(std::string_view category);

// The 34 free slot rows of a moment's day.
std::vector<SlotRow> freeSlots(Moment day);
// The 34 free slot rows of a day span's day.
std::vector<SlotRow> freeSlotsOfSpan(const DaySpan& daySpan);
// The instants the slots of each day from `firstDay` to `lastDay` start at, as
// freeSlots gives them: kSlotCount a day, day after day. For many days: a day
// whose clocks keep the offset of the day before is worked out from it.
std::vector<long long> slotStartsOfDays(Moment firstDay, Moment lastDay);
// The free slot rows of a day whose start is at least `from` and whose end is at most `to`.
std::vector<SlotRow> freeSlotsWithin(std::string_view from, std::string_view to, Moment day);

}  // namespace tolvane::model::slots
