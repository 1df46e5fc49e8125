#include "model/GoalBook.h"

#include <sqlite3.h>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"

namespace tolvane::model::GoalBook {

namespace {

constexpr const char* kCounterKey = "pageMark";

Outcome check(std::string_view deadline, std::string_view title) {
    if (deadline.empty() || deadline == kDeadlineHint) return Outcome::MissingDeadline;
    if (title.empty() || title == kTitleHint) return Outcome::MissingTitle;
    return Outcome::Saved;
}

Result written(const EventStore& store, int status, std::string goalId) {
    if (status == SQLITE_CANTOPEN) return {Outcome::StoreUnavailable, {}, store.openError()};
    if (status != SQLITE_OK) return {Outcome::StoreFailed, {}, store.failureReason()};
    return {Outcome::Saved, std::move(goalId), {}};
}

Result refused(const StoreError& error) {
    const Outcome outcome = error.kind() == StoreError::Kind::Damaged       ? Outcome::StoreDamaged
                            : error.kind() == StoreError::Kind::Unavailable ? Outcome::StoreUnavailable
                                                                            : Outcome::StoreFailed;
    return {outcome, {}, error.reason()};
}

}  // namespace

std::string message(Outcome outcome, std::string_view reason) {
    const std::string because = reason.empty() ? std::string() : " (" + std::string(reason) + ")";
    switch (outcome) {
    case Outcome::Saved: return {};
    case Outcome::MissingDeadline: return platform::translate("tolvane::model::GoalBook", "请输入目标时间!");
    case Outcome::MissingTitle: return platform::translate("tolvane::model::GoalBook", "请输入目标内容");
    case Outcome::NoSuchGoal: return platform::translate("tolvane::model::GoalBook", "没有这个目标");
    case Outcome::StoreUnavailable:
        return describe(StoreError::Kind::Unavailable, EventStore::databasePath(), std::string(reason));
    case Outcome::StoreDamaged:
        return describe(StoreError::Kind::Damaged, EventStore::databasePath(), std::string(reason));
    case Outcome::StoreFailed: return platform::translate("tolvane::model::GoalBook", "保存失败") + because;
    }
    return {};
}

std::string deadlineText(Moment day) { return calendar::formatMoment(day, "yyyy年MM月dd日") + "前"; }

std::string shownDeadline(std::string_view deadline) {
    // Stored as deadlineText wrote it; written out again in the language in use.
    constexpr const char* kWritten = "%1年%2月%3日前";
    const std::string pattern = platform::translate("tolvane::model::GoalBook", "%1年%2月%3日前");
    const std::string_view before = "前";
    if (pattern == kWritten || !deadline.ends_with(before)) return std::string(deadline);
    const auto day = calendar::parseMoment(std::string(deadline.substr(0, deadline.size() - before.size())) + " 12:00",
                                           "yyyy年MM月dd日 HH:mm");
    return day ? calendar::writtenDate(*day, pattern) : std::string(deadline);
}

Result addGoal(EventStore& store, platform::Preferences& preferences, std::string_view deadline,
               std::string_view title) {
    if (Outcome outcome = check(deadline, title); outcome != Outcome::Saved) return {outcome, {}, {}};
    if (!store.isAvailable()) return {Outcome::StoreUnavailable, {}, store.openError()};
    Goal goal{.id = {}, .deadline = std::string(deadline), .title = std::string(title)};
    long long id = 0;
    int status = SQLITE_OK;
    try {
        // The identifier is counted on inside the transaction, as recording does.
        const bool committed = store.performBatch([&] {
            id = store.nextGoalId(preferences.integer(kCounterKey));
            goal.id = std::to_string(id);
            status = store.insertGoal(goal);
            return status == SQLITE_OK;
        });
        if (!committed && status == SQLITE_OK) status = SQLITE_ERROR;
    } catch (const StoreError& error) {
        return refused(error);
    }
    Result result = written(store, status, goal.id);
    if (result.saved()) preferences.raiseInteger(kCounterKey, id);
    return result;
}

std::optional<Goal> findGoal(EventStore& store, std::string_view goalId) {
    for (GoalState state : {GoalState::Open, GoalState::Achieved})
        for (Goal& goal : store.goals(state))
            if (goal.id == goalId) return std::move(goal);
    return std::nullopt;
}

Result editGoal(EventStore& store, std::string_view goalId, std::string_view deadline, std::string_view title) {
    if (Outcome outcome = check(deadline, title); outcome != Outcome::Saved) return {outcome, {}, {}};
    if (!store.isAvailable()) return {Outcome::StoreUnavailable, {}, store.openError()};
    try {
        if (!findGoal(store, goalId)) return {Outcome::NoSuchGoal, {}, {}};
    } catch (const StoreError& error) {
        return refused(error);
    }
    const Goal goal{.id = std::string(goalId), .deadline = std::string(deadline), .title = std::string(title)};
    return written(store, store.updateGoal(goal), std::string(goalId));
}

Result markDone(EventStore& store, std::string_view goalId) {
    if (!store.isAvailable()) return {Outcome::StoreUnavailable, {}, store.openError()};
    std::optional<Goal> goal;
    try {
        goal = findGoal(store, goalId);
    } catch (const StoreError& error) {
        return refused(error);
    }
    if (!goal) return {Outcome::NoSuchGoal, {}, {}};
    goal->state = GoalState::Achieved;
    return written(store, store.updateGoal(*goal), std::string(goalId));
}

}  // namespace tolvane::model::GoalBook
