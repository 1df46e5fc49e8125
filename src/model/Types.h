#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::model {

// A point in time, to the second. Timestamps are its decimal text.
using Moment = std::chrono::sys_seconds;

// What one recorded slot was spent on. An event over several slots of a day is
// stored as one Event per slot, each with that slot's own start and end.
//
// Times stay the timestamp texts the store holds: the store compares them as
// text, and a value that was stored oddly must come back exactly as it was.
struct Event {
    std::string id;
    std::string start;  // timestamp of the slot's start
    std::string end;    // timestamp of the slot's end (23:59 for the day's last slot)
    std::string category;
    std::string name;
    std::string description;
    std::string people;
    std::string place;
    std::string lastModified;  // "2014-05-01 03:04:05 +0000"

    bool operator==(const Event&) const = default;
};

enum class GoalState { Open, Achieved };

// Something to reach before a deadline.
struct Goal {
    std::string id;
    std::string deadline;  // the text shown, "2026年06月01日前"
    std::string title;
    GoalState state = GoalState::Open;

    bool operator==(const Goal&) const = default;
};

// One of a day's 34 half-hour slots, with the event recorded there if any.
// A recorded slot's times are its event's.
struct SlotRow {
    std::string start;
    std::string end;
    std::optional<Event> event;

    bool isFree() const { return !event.has_value(); }
    bool operator==(const SlotRow&) const = default;
};

// The part of one day that slots cover: the timestamps of its 7:00 and 23:59.
struct DaySpan {
    std::string start;
    std::string end;

    bool operator==(const DaySpan&) const = default;
};

// A week (Monday to Sunday) or a month (day 1 to its last day), one span a day.
using Period = std::vector<DaySpan>;

}  // namespace tolvane::model
