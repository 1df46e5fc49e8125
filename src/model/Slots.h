#pragma once

#include <vector>

#include "model/SlotEdge.h"
#include "model/Types.h"

// The day's grid: 34 half-hour slots from 7:00 to midnight, and the slot rows of a day.
namespace tolvane::model::slots {

inline constexpr int kSlotCount = 34;

// The instant a slot edge stands at on a date (calendar::clockInstant of its time).
Moment edgeInstant(SlotEdge edge, Date date);

// The 34 free slot rows of a date, slot 0 first. Consecutive rows share their
// edge; a slot whose time the clocks skip has none (start == end).
std::vector<SlotRow> freeSlots(Date date);
// Of the day a moment lies in.
std::vector<SlotRow> freeSlots(Moment day);

// The free slot rows of a date from edge `from` up to edge `to` that have time:
// what recording over that range covers.
std::vector<SlotRow> slotsBetween(Date date, SlotEdge from, SlotEdge to);

// The slot (0 … 33) of a date that has time and starts at an instant; nothing when none does.
std::optional<int> slotStartingAt(Moment start, Date date);

// The instants the slots with time of each day from `first` to `last` start
// at, day after day, in order. For many days: a day whose clocks keep the
// offset of the day before is worked out from it.
std::vector<Moment> slotStartsOfDays(Date first, Date last);

}  // namespace tolvane::model::slots
