#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Types.h"

namespace tolvane::platform {
class Preferences;
}

namespace tolvane::model {
class EventStore;
}

// Goals: a text with a deadline and a done flag, numbered from the "pageMark" counter.
namespace tolvane::model::GoalBook {

// What the goal editor's fields show before anything is entered.
inline constexpr std::string_view kDeadlineHint = "（在此时间之前)";
inline constexpr std::string_view kTitleHint = "请输入您的内容";

// What a change of goals makes of its input: saved, or the rule it breaks.
enum class Outcome { Saved, MissingDeadline, MissingTitle, NoSuchGoal };

struct Result {
    Outcome outcome = Outcome::Saved;
    std::string goalId;
    bool saved() const { return outcome == Outcome::Saved; }
};

// The message a person sees.
std::string message(Outcome outcome);

// "2026年06月01日前": the deadline text of a day; the time of day is dropped.
std::string deadlineText(Moment day);
// A stored deadline as the language in use writes it ("before 1 Jun 2026");
// in Chinese, and for a text of another form, the stored text itself.
std::string shownDeadline(std::string_view deadline);

// Each change throws StoreError when the store refuses it.

// A new open goal with the next identifier.
Result addGoal(EventStore& store, platform::Preferences& preferences, std::string_view deadline,
               std::string_view title);
// Rewrites a goal's deadline and text; an edited goal is open again.
Result editGoal(EventStore& store, std::string_view goalId, std::string_view deadline, std::string_view title);
// Marks a goal achieved.
Result markDone(EventStore& store, std::string_view goalId);
// Removes a goal, open or achieved, for good; its identifier is not given again.
Result deleteGoal(EventStore& store, std::string_view goalId);

// The goal with that identifier, open or achieved. Throws StoreError when the
// store cannot be read.
std::optional<Goal> findGoal(EventStore& store, std::string_view goalId);

// The "pageMark" counter that numbers goals: read inside the write's
// transaction, raised once it has committed (it never goes back).
long long goalCounter(platform::Preferences& preferences);
void saveGoalCounter(platform::Preferences& preferences, long long counter);

}  // namespace tolvane::model::GoalBook
