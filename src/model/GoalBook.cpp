/*
 * Validates, creates, edits, completes and removes goals kept in an EventStore, and renders their
 * deadline text for display. Each change runs `check` on the texts first, and editGoal and
 * markDone also look the goal up with findGoal among open and achieved goals. addGoal reads the
 * "pageMark" counter inside the store's transaction to allocate an identifier and inserts the goal
 * there. Once the transaction returns, it writes the identifier back as the new counter.
 */
#include "model/GoalBook.h"

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/TextRules.h"
#include "platform/Preferences.h"
#include "platform/Translation.h"

namespace tolvane::model::GoalBook {

namespace {

// The preferences key that goalCounter reads and saveGoalCounter raises.
constexpr const char* kCounterKey = "pageMark";

// Deadline is checked before title, so input missing both reports MissingDeadline. The editor's
// hint texts count as missing, since they are what the fields hold before anything is entered.
Outcome check(std::string_view deadline, std::string_view title) {
    if (deadline.empty() || deadline == kDeadlineHint) return Outcome::MissingDeadline;
    // A text of blanks would be a row with nothing to read.
    if (textRules::isBlank(title) || title == kTitleHint) return Outcome::MissingTitle;
    return Outcome::Saved;
}

}  // namespace

// Saved yields an empty string. Each failure's text is translated under the GoalBook context.
std::string message(Outcome outcome) {
    switch (outcome) {
    case Outcome::Saved: return {};
    case Outcome::MissingDeadline: return platform::translate("tolvane::model::GoalBook", "请输入目标时间!");
    case Outcome::MissingTitle: return platform::translate("tolvane::model::GoalBook", "请输入目标内容");
    case Outcome::NoSuchGoal: return platform::translate("tolvane::model::GoalBook", "没有这个目标");
    }
    // Reached only for a value outside the enum's named cases.
    return {};
}

std::string deadlineText(Moment day) { return calendar::formatMoment(day, "yyyy年MM月dd日") + "前"; }

std::string shownDeadline(std::string_view deadline) {
    // Stored as deadlineText wrote it; written out again in the language in use.
    constexpr const char* kWritten = "%1年%2月%3日前";
    const std::string pattern = platform::translate("tolvane::model::GoalBook", "%1年%2月%3日前");
    const std::string_view before = "前";
    // When the translated pattern equals the Chinese one, the language in use writes dates as
    // stored, so the stored text is returned unchanged. The same happens for a text without the
    // suffix.
    if (pattern == kWritten || !deadline.ends_with(before)) return std::string(deadline);
    // The suffix is cut off and a time of day is appended to fit the parse format. For example,
    // "2026年06月01日前" becomes "2026年06月01日 12:00".
    const auto day = calendar::parseMoment(std::string(deadline.substr(0, deadline.size() - before.size())) + " 12:00",
                                           "yyyy年MM月dd日 HH:mm");
    // A text that does not parse is shown as stored.
    return day ? calendar::writtenDate(*day, pattern) : std::string(deadline);
}

Result addGoal(EventStore& store, platform::Preferences& preferences, std::string_view deadline,
               std::string_view title) {
    // A rule broken by the texts returns an empty goal id, and nothing is written.
    if (Outcome outcome = check(deadline, title); outcome != Outcome::Saved) return {outcome, {}};
    Goal goal{.id = {}, .deadline = std::string(deadline), .title = std::string(title)};
    long long id = 0;
    // The identifier is counted on inside the transaction, as recording does.
    store.performBatch([&] {
        // The counter is read and the id allocated inside the same transaction that inserts the
        // goal.
        id = store.allocateGoalId(goalCounter(preferences));
        goal.id = std::to_string(id);
        store.insertGoal(goal);
        // Returning true asks performBatch to commit.
        return true;
    });
    // The counter is written only after performBatch has returned.
    saveGoalCounter(preferences, id);
    return {Outcome::Saved, goal.id};
}

// Open goals are searched before achieved ones. The first goal with a matching id is moved out of
// the fetched list.
std::optional<Goal> findGoal(EventStore& store, std::string_view goalId) {
    for (GoalState state : {GoalState::Open, GoalState::Achieved})
        for (Goal& goal : store.goals(state))
            if (goal.id == goalId) return std::move(goal);
    return std::nullopt;
}

long long goalCounter(platform::Preferences& preferences) { return preferences.integer(kCounterKey); }

void saveGoalCounter(platform::Preferences& preferences, long long counter) {
    preferences.raiseInteger(kCounterKey, counter);
}

Result editGoal(EventStore& store, std::string_view goalId, std::string_view deadline, std::string_view title) {
    if (Outcome outcome = check(deadline, title); outcome != Outcome::Saved) return {outcome, {}};
    // Texts are checked before existence, so bad texts for an unknown id report the text rule.
    if (!findGoal(store, goalId)) return {Outcome::NoSuchGoal, {}};
    // The goal is rebuilt from id, deadline and title alone; its other fields take Goal's
    // defaults.
    store.updateGoal({.id = std::string(goalId), .deadline = std::string(deadline), .title = std::string(title)});
    return {Outcome::Saved, std::string(goalId)};
}

Result markDone(EventStore& store, std::string_view goalId) {
    std::optional<Goal> goal = findGoal(store, goalId);
    if (!goal) return {Outcome::NoSuchGoal, {}};
    // Every other field of the found goal is kept; only its state changes.
    goal->state = GoalState::Achieved;
    store.updateGoal(*goal);
    return {Outcome::Saved, std::string(goalId)};
}

Result deleteGoal(EventStore& store, std::string_view goalId) {
    // Zero removed rows means no goal had that id.
    if (store.removeGoal(goalId) == 0) return {Outcome::NoSuchGoal, {}};
    return {Outcome::Saved, std::string(goalId)};
}

}  // namespace tolvane::model::GoalBook
