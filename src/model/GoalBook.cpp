#include "model/GoalBook.h"

#include <sqlite3.h>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "platform/Preferences.h"

namespace tolvane::model::GoalBook {

namespace {

constexpr const char* kCounterKey = "pageMark";

Outcome check(std::string_view deadline, std::string_view title) {
    if (deadline.empty() || deadline == kDeadlineHint) return Outcome::MissingDeadline;
    if (title.empty() || title == kTitleHint) return Outcome::MissingTitle;
    return Outcome::Saved;
}

Result written(int status, std::string goalId) {
    if (status == SQLITE_CANTOPEN) return {Outcome::StoreUnavailable, {}};
    if (status != SQLITE_OK) return {Outcome::StoreFailed, {}};
    return {Outcome::Saved, std::move(goalId)};
}

}  // namespace

std::string message(Outcome outcome) {
    switch (outcome) {
    case Outcome::Saved: return {};
    case Outcome::MissingDeadline: return "请输入目标时间!";
    case Outcome::MissingTitle: return "请输入目标内容";
    case Outcome::NoSuchGoal: return "没有这个目标";
    case Outcome::StoreUnavailable: return "无法打开数据库,没有保存";
    case Outcome::StoreFailed: return "保存失败";
    }
    return {};
}

std::string deadlineText(Moment day) { return calendar::formatMoment(day, "yyyy年MM月dd日") + "前"; }

Result addGoal(EventStore& store, platform::Preferences& preferences, std::string_view deadline,
               std::string_view title) {
    if (Outcome outcome = check(deadline, title); outcome != Outcome::Saved) return {outcome, {}};
    long long id = preferences.integer(kCounterKey) + 1;
    Goal goal{.id = std::to_string(id), .deadline = std::string(deadline), .title = std::string(title)};
    int status = store.insertGoal(goal);
    if (status == SQLITE_CONSTRAINT) {
        // The counter fell behind the store: continue after the highest identifier in use.
        id = std::max(id, store.highestGoalId().value_or(0) + 1);
        goal.id = std::to_string(id);
        status = store.insertGoal(goal);
    }
    Result result = written(status, goal.id);
    if (result.saved()) preferences.set(kCounterKey, platform::Value(static_cast<std::int64_t>(id)));
    return result;
}

std::optional<Goal> findGoal(EventStore& store, std::string_view goalId) {
    for (GoalState state : {GoalState::Open, GoalState::Achieved})
        for (Goal& goal : store.goals(state))
            if (goal.id == goalId) return std::move(goal);
    return std::nullopt;
}

Result editGoal(EventStore& store, std::string_view goalId, std::string_view deadline, std::string_view title) {
    if (Outcome outcome = check(deadline, title); outcome != Outcome::Saved) return {outcome, {}};
    if (!store.isAvailable()) return {Outcome::StoreUnavailable, {}};
    if (!findGoal(store, goalId)) return {Outcome::NoSuchGoal, {}};
    const Goal goal{.id = std::string(goalId), .deadline = std::string(deadline), .title = std::string(title)};
    return written(store.updateGoal(goal), std::string(goalId));
}

Result markDone(EventStore& store, std::string_view goalId) {
    if (!store.isAvailable()) return {Outcome::StoreUnavailable, {}};
    auto goal = findGoal(store, goalId);
    if (!goal) return {Outcome::NoSuchGoal, {}};
    goal->state = GoalState::Achieved;
    return written(store.updateGoal(*goal), std::string(goalId));
}

}  // namespace tolvane::model::GoalBook
