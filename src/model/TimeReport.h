#pragma once

#include <string>
#include <vector>

#include "model/Types.h"

namespace tolvane::model {
class EventStore;
}

// Totals over any run of days: how many of the day's slots went to each
// category and to each name, and how many stayed free. A slot counts once,
// with the record the day list shows for it.
namespace tolvane::model::TimeReport {

struct Line {
    std::string label;
    int slots = 0;
    double hours() const { return slots / 2.0; }
};

struct Report {
    int days = 0;
    int slots = 0;  // the slots of the days that have time: 34 a day, fewer where the clocks skip some
    int recordedSlots = 0;
    std::vector<Line> categories;  // the five in menu order, then any other stored category
    std::vector<Line> names;       // largest first, then by name
    int freeSlots() const { return slots - recordedSlots; }
};

// From the first day to the last, both included. Empty when the store cannot be read.
Report tally(EventStore& store, Moment firstDay, Moment lastDay);

}  // namespace tolvane::model::TimeReport
