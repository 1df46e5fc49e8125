#pragma once

#include <QLabel>
#include <vector>

#include "model/Types.h"
#include "ui/SwipeTableScreen.h"

namespace tolvane::toolkit {
class Alert;
class Button;
}  // namespace tolvane::toolkit

namespace tolvane::goals {

class GoalEditor;

// "我的目标": the open goals (or, chosen under the title, the achieved ones,
// greyed behind a tick), each row its deadline and its text. Dragging a row to
// the left uncovers "编辑" (the editor on that goal), " 完成" (mark it
// achieved, once confirmed; an achieved goal has none) and "删除" (once
// confirmed); + opens the editor for a new goal; the cancel image goes back.
class GoalListScreen : public ui::SwipeTableScreen {
    Q_OBJECT
public:
    // The list shows goals, or the two-row chooser between done and open ones.
    enum class Mode { Goals, StateChooser };

    explicit GoalListScreen(QObject* parent = nullptr);
    ~GoalListScreen() override;

    // Replaces the goals shown by the stored goals in that state (no reload).
    void loadGoals(model::GoalState state);
    // The title: switches between the goals and the chooser.
    void toggleStateChooser();
    void openEditor(const model::Goal* goal);
    void goBack();

    void swipeCellDidTapRightButton(ui::SwipeCell& cell, const toolkit::IndexPath& indexPath) override;
    void swipeCellDidTapLeftButton(ui::SwipeCell& cell, const toolkit::IndexPath& indexPath) override;
    // "删除", after "删除该目标?".
    void swipeCellDidTapOuterButton(ui::SwipeCell& cell, const toolkit::IndexPath& indexPath) override;

    // What a person sees, for tests and the owner.
    Mode mode() const { return mode_; }
    const std::vector<model::Goal>& goals() const { return goals_; }
    toolkit::Button* titleButton() const { return titleButton_; }
    toolkit::Button* addButton() const { return addButton_; }
    toolkit::Button* cancelButton() const { return cancelButton_; }
    GoalEditor* editor() const;

    static constexpr int kRowHeight = 45;
    static constexpr int kHeaderHeight = 40;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    void didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;

private:
    QWidget* makeHeader() const;
    void showGoals();
    void markDone(const toolkit::IndexPath& path);
    void deleteGoal(const toolkit::IndexPath& path);

    std::vector<model::Goal> goals_;
    // Which goals the list holds: open ones, or achieved ones.
    model::GoalState shownState_ = model::GoalState::Open;
    Mode mode_ = Mode::Goals;
    // The row whose swipe button was used last.
    toolkit::IndexPath swipedRow_;
    toolkit::Button* titleButton_ = nullptr;
    toolkit::Button* addButton_ = nullptr;
    toolkit::Button* cancelButton_ = nullptr;
};

}  // namespace tolvane::goals
