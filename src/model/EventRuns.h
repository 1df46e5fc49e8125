#pragma once

#include <optional>
#include <vector>

#include "model/SlotEdge.h"
#include "model/Types.h"

// What a person sees as one event: the store keeps one record per slot, and
// the slots next to each other that hold the same name and category read as
// a single event on the day list. The window and the command line both find
// a whole event this way.
namespace tolvane::model::eventRuns {

// Whether two recorded slots belong to one event: the same name and category.
bool sameEvent(const Event& a, const Event& b);

// The whole event that slot `slot` (0 … 33) of a day's 34 rows belongs to: the
// run of adjacent slots that hold events of its name and category. A slot the
// clocks skip that day (it has no time) lies inside a run without ending it.
// Nothing for a free slot or a slot outside the rows.
std::optional<SlotRange> runAround(const std::vector<SlotRow>& day, int slot);

}  // namespace tolvane::model::eventRuns
