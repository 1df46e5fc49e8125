/*
 * Tests GoalBook, which adds, finds, marks done, edits and deletes goals kept in the store. Each
 * goal has an identifier, a deadline text, a title and an open or achieved state. New identifiers
 * come from the pageMark preference. A deleted goal's number is not handed out again, even when
 * that counter is set back. Input is checked deadline first, and deadlineText turns a moment into
 * the deadline form the cases use.
 */
#include "model/GoalBook.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "platform/Preferences.h"

namespace tolvane::model {
namespace {

using GoalBook::Outcome;
using testsupport::local;

class Goals : public testsupport::StoreTest {
protected:
    platform::Preferences& preferences() { return platform::Preferences::standard(); }
};

TEST_F(Goals, NewGoalsTakeTheNextIdentifiersAndStartOpen) {
    // With pageMark at 4, the two goals take 5 and 6, and the counter ends at the last one given.
    ASSERT_TRUE(preferences().set("pageMark", 4));
    const auto first = GoalBook::addGoal(store, preferences(), "2026年06月01日前", "Run 10 km");
    const auto second = GoalBook::addGoal(store, preferences(), "2026年07月01日前", "Read");
    EXPECT_EQ(first.goalId, "5");
    EXPECT_EQ(second.goalId, "6");
    EXPECT_EQ(preferences().integer("pageMark"), 6);
    // Both goals start in the open list.
    const std::vector<Goal> open = store.goals(GoalState::Open);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(*GoalBook::findGoal(store, "5"),
              (Goal{.id = "5", .deadline = "2026年06月01日前", .title = "Run 10 km", .state = GoalState::Open}));
}

TEST_F(Goals, TheDeadlineIsCheckedBeforeTheText) {
    struct Case {
        std::string deadline, title;
        Outcome outcome;
        const char* message;
    };
    // The hint texts count as empty input, as does a title made only of blanks. An empty deadline
    // with a title present reports the deadline, so that check comes first.
    for (const Case& c :
         {Case{"", "Run", Outcome::MissingDeadline, "请输入目标时间!"},
          Case{std::string(GoalBook::kDeadlineHint), "", Outcome::MissingDeadline, "请输入目标时间!"},
          Case{"2026年06月01日前", "", Outcome::MissingTitle, "请输入目标内容"},
          Case{"2026年06月01日前", std::string(GoalBook::kTitleHint), Outcome::MissingTitle, "请输入目标内容"},
          Case{"2026年06月01日前", " \u3000\n", Outcome::MissingTitle, "请输入目标内容"}}) {
        SCOPED_TRACE(c.deadline + "/" + c.title);
        const auto result = GoalBook::addGoal(store, preferences(), c.deadline, c.title);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(GoalBook::message(result.outcome), c.message);
    }
    EXPECT_TRUE(store.goals(GoalState::Open).empty());
    // Refused goals leave the open list empty and the counter unset.
    EXPECT_FALSE(preferences().object("pageMark"));
}

TEST_F(Goals, MarkingDoneAndEditingMoveAGoalBetweenTheLists) {
    const std::string id = GoalBook::addGoal(store, preferences(), "2026年06月01日前", "Run 10 km").goalId;
    // markDone moves the goal from the open list to the achieved list.
    ASSERT_TRUE(GoalBook::markDone(store, id).saved());
    EXPECT_TRUE(store.goals(GoalState::Open).empty());
    ASSERT_EQ(store.goals(GoalState::Achieved).size(), 1u);

    // Editing keeps the identifier and opens the goal again.
    ASSERT_TRUE(GoalBook::editGoal(store, id, "2026年08月01日前", "Run 12 km").saved());
    EXPECT_TRUE(store.goals(GoalState::Achieved).empty());
    EXPECT_EQ(*GoalBook::findGoal(store, id),
              (Goal{.id = id, .deadline = "2026年08月01日前", .title = "Run 12 km", .state = GoalState::Open}));
    // Only addGoal moves the counter: after one add it is 1, and the edit leaves it there.
    EXPECT_EQ(preferences().integer("pageMark"), 1);
}

TEST_F(Goals, UnknownGoalsAreReported) {
    // Each call that changes a goal reports NoSuchGoal for an identifier the store does not hold.
    EXPECT_EQ(GoalBook::markDone(store, "42").outcome, Outcome::NoSuchGoal);
    EXPECT_EQ(GoalBook::editGoal(store, "42", "2026年08月01日前", "x").outcome, Outcome::NoSuchGoal);
    EXPECT_EQ(GoalBook::deleteGoal(store, "42").outcome, Outcome::NoSuchGoal);
}

TEST_F(Goals, ADeletedGoalIsGoneFromBothListsAndItsIdentifierStaysUsed) {
    const std::string open = GoalBook::addGoal(store, preferences(), "2026年06月01日前", "Run 10 km").goalId;
    const std::string done = GoalBook::addGoal(store, preferences(), "2026年07月01日前", "Read").goalId;
    const std::string kept = GoalBook::addGoal(store, preferences(), "2026年08月01日前", "Swim").goalId;
    ASSERT_TRUE(GoalBook::markDone(store, done).saved());
    // Deleting works the same for an open goal and an achieved one, and a second delete of the
    // same identifier finds nothing.
    for (const std::string& id : {open, done}) {
        SCOPED_TRACE(id);
        const auto result = GoalBook::deleteGoal(store, id);
        EXPECT_TRUE(result.saved());
        EXPECT_EQ(result.goalId, id);
        EXPECT_FALSE(GoalBook::findGoal(store, id));
        EXPECT_EQ(GoalBook::deleteGoal(store, id).outcome, Outcome::NoSuchGoal);
    }
    ASSERT_EQ(store.goals(GoalState::Open).size(), 1u);
    EXPECT_EQ(store.goals(GoalState::Open)[0].id, kept);
    EXPECT_TRUE(store.goals(GoalState::Achieved).empty());
    // Even with the counter set back, the next goal does not take a deleted one's number.
    ASSERT_TRUE(GoalBook::deleteGoal(store, kept).saved());
    ASSERT_TRUE(preferences().set("pageMark", 0));
    // All three goals are deleted and pageMark is 0, yet the new goal takes 4, after the highest
    // identifier ever given.
    EXPECT_EQ(GoalBook::addGoal(store, preferences(), "2026年09月01日前", "Climb").goalId, "4");
}

TEST_F(Goals, TheDeadlineTextKeepsOnlyTheDay) {
    // The half hour is dropped, and only the date appears in the text.
    EXPECT_EQ(GoalBook::deadlineText(local("2026-06-01 23:30")), "2026年06月01日前");
}

}  // namespace
}  // namespace tolvane::model
