#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "model/Category.h"

namespace tolvane::model {

// A point in time, to the second. The store keeps it as the decimal text of
// its seconds since 1970; in the program it is always this number.
using Moment = std::chrono::sys_seconds;

// A day of the local calendar.
using Date = std::chrono::year_month_day;

// What one recorded slot was spent on. An event over several slots of a day is
// stored as one Event per slot, each with that slot's own start and end.
struct Event {
    std::string id;
    Moment start{};  // the slot's start
    Moment end{};    // the slot's end (23:59 for the day's last slot)
    Category category;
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
//
// A slot lasts from the first instant the clock reads its start to the first
// instant it reads its end. Where a daylight-saving change skips the clock
// over a slot's time, the slot has no time at all (start == end): it holds
// nothing and cannot be recorded.
struct SlotRow {
    Moment start{};
    Moment end{};
    std::optional<Event> event;

    bool isFree() const { return !event.has_value(); }
    bool hasTime() const { return end > start; }
    bool operator==(const SlotRow&) const = default;
};

// The part of one day that slots cover: its date and the instants of its 7:00 and 23:59.
struct DaySpan {
    Date date{};
    Moment start{};
    Moment end{};

    bool operator==(const DaySpan&) const = default;
};

// A week (Monday to Sunday) or a month (day 1 to its last day), one span a day.
using Period = std::vector<DaySpan>;

}  // namespace tolvane::model
