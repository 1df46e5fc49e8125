#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <optional>
#include <string>
#include <utility>

#include "model/Types.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Button.h"
#include "toolkit/DatePicker.h"
#include "ui/Screen.h"

namespace tolvane::goals {

// The form for a goal: a deadline chosen on a date-and-time wheel (only the
// day is kept) and the goal's text. It collects the two inputs; the goal book
// checks and stores them, and the form shows what it answers.
class GoalEditor : public ui::Screen {
    Q_OBJECT
public:
    explicit GoalEditor(QObject* parent = nullptr);
    ~GoalEditor() override;

    // Set by the opener before the form is shown: the goal to change, or none
    // for a new goal.
    std::optional<model::Goal> editedGoal;

    // The bar's buttons and the clock button. confirm() answers whether the goal was saved.
    bool confirm();
    void cancel();
    void showDeadlinePicker();
    // The sheet's "完成": the picked day becomes the deadline.
    void takePickedDate();

    // The form's deadline or text differs from what it opened with.
    bool hasUnsavedChanges() const override;
    bool saveChanges() override { return confirm(); }

    // What a person sees, for tests and the owner.
    QLabel* titleLabel() const { return titleLabel_; }
    toolkit::Button* cancelButton() const { return cancelButton_; }
    toolkit::Button* confirmButton() const { return confirmButton_; }
    toolkit::Button* timeButton() const { return timeButton_; }
    QLabel* deadlineLabel() const { return deadlineLabel_; }
    QPlainTextEdit* textView() const { return textView_; }
    toolkit::ActionSheet* deadlineSheet() const { return sheet_; }
    toolkit::DatePicker* deadlinePicker() const { return picker_; }
    toolkit::Button* sheetDoneButton() const { return sheetDone_; }

protected:
    void viewDidLoad() override;

private:
    void addNavigationBar();
    void addForm();

    QLabel* titleLabel_ = nullptr;
    toolkit::Button* cancelButton_ = nullptr;
    toolkit::Button* confirmButton_ = nullptr;
    toolkit::Button* timeButton_ = nullptr;
    QLabel* deadlineLabel_ = nullptr;
    QPlainTextEdit* textView_ = nullptr;
    std::string title() const;

    // The deadline text chosen or kept; empty until one is.
    std::string deadline_;
    // The deadline and text the form opened with.
    std::pair<std::string, std::string> opened_;
    QPointer<toolkit::ActionSheet> sheet_;
    QPointer<toolkit::DatePicker> picker_;
    QPointer<toolkit::Button> sheetDone_;
};

}  // namespace tolvane::goals
