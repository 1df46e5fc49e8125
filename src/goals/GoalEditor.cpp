/*
 * Builds the goal form on the Screen's view and hands its two inputs to GoalBook on confirm.
 * viewDidLoad lays out the bar and the form. addForm reads editedGoal and records what the form
 * opened with, so editedGoal must be set before the view loads, and hasUnsavedChanges compares
 * against that record. The deadline comes from a date-and-time wheel in an ActionSheet that is
 * made anew on each showDeadlinePicker and held through QPointers, so a sheet already deleted
 * reads as null. confirm closes the form only when GoalBook reports the goal saved.
 */
#include "goals/GoalEditor.h"

#include <QEvent>

#include "model/EventStore.h"
#include "model/GoalBook.h"
#include "platform/Preferences.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Button.h"
#include "toolkit/DatePicker.h"
#include "toolkit/Images.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::goals {

using toolkit::rgb;
namespace GoalBook = model::GoalBook;

namespace {
// Height of the dark bar. Its buttons sit at y 30 to 53, and the title spans y 20 to 64.
constexpr int kBarHeight = 64;

// The model's hints, which this screen shows in its own words.
[[maybe_unused]] constexpr const char* kShownHints[] = {
    QT_TRANSLATE_NOOP("tolvane::goals::GoalEditor", "（在此时间之前)"),
    QT_TRANSLATE_NOOP("tolvane::goals::GoalEditor", "请输入您的内容")};

// A rule 320 wide and 1 high at `y`, in grey at 30% opacity, moved under `parent` so it is laid
// out and deleted with it.
QWidget* line(QWidget* parent, int y) {
    QWidget* rule = ui::ViewHelpers::addBackView(QRect(0, y, 320, 1), rgb(0xAAAAAA, 0.3));
    rule->setParent(parent);
    return rule;
}
}  // namespace

GoalEditor::GoalEditor(QObject* parent) : ui::Screen(parent) {}

// The sheet is made here without a parent, so the editor schedules its deletion itself. The
// QPointer is null if the sheet is already gone.
GoalEditor::~GoalEditor() {
    if (sheet_) sheet_->deleteLater();
}

void GoalEditor::viewDidLoad() {
    ui::ViewHelpers::setBackgroundColor(view(), Qt::white);
    addNavigationBar();
    addForm();
    // Return is ✓, even in the goal's text: a goal is one line. Escape is ✕.
    toolkit::KeyCommands& keys = toolkit::KeyCommands::of(view());
    // Typing::Overrides makes Return confirm even while the text field has focus. Without it,
    // Return would insert a newline into a goal meant to be one line.
    keys.add(
        Qt::Key_Return, [this] { confirm(); }, toolkit::KeyCommands::Typing::Overrides);
    keys.add(Qt::Key_Escape, [this] { cancel(); });
}

void GoalEditor::addNavigationBar() {
    auto* bar = new QWidget(view());
    bar->setGeometry(0, 0, 320, kBarHeight);
    ui::ViewHelpers::setBackgroundColor(bar, rgb(0x484850));

    cancelButton_ = new toolkit::Button(bar);
    cancelButton_->setGeometry(10, 30, 23, 23);
    cancelButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("cancel")));
    cancelButton_->setAccessibleName(tr("取消"));
    cancelButton_->setAccessibleDescription(tr("不保存, 关闭编辑器"));
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancel(); });

    titleLabel_ = ui::ViewHelpers::label(bar, QRect(115, 20, 90, 44), Qt::white, toolkit::systemFont(17),
                                         Qt::AlignHCenter | Qt::AlignVCenter);
    // editedGoal is read when the bar is built. Setting it after the view loads would leave the
    // title saying "create".
    titleLabel_->setText(editedGoal ? tr("编辑目标") : tr("创建目标"));

    confirmButton_ = new toolkit::Button(bar);
    confirmButton_->setGeometry(280, 30, 23, 23);
    confirmButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("confirm")));
    confirmButton_->setAccessibleName(tr("保存"));
    confirmButton_->setAccessibleDescription(tr("保存目标, 关闭编辑器"));
    connect(confirmButton_, &QAbstractButton::clicked, this, [this] { confirm(); });
}

void GoalEditor::addForm() {
    const QFont font = toolkit::systemFont(14);
    ui::ViewHelpers::label(view(), QRect(10, 90, 40, 30), Qt::black, font)->setText(tr("时间:"));
    deadlineLabel_ = ui::ViewHelpers::label(view(), QRect(50, 90, 200, 30), rgb(0x7F7F7F), font);
    // When editing, deadline_ starts from the stored goal, so confirming without touching the
    // wheel keeps it. For a new goal deadline_ stays empty and the label shows the grey hint.
    if (editedGoal) {
        deadline_ = editedGoal->deadline;
        deadlineLabel_->setText(toolkit::text(GoalBook::shownDeadline(editedGoal->deadline)));
        ui::ViewHelpers::setTextColor(deadlineLabel_, Qt::black);
    } else {
        deadlineLabel_->setText(tr(GoalBook::kDeadlineHint.data()));
    }

    timeButton_ = new toolkit::Button(view());
    timeButton_->setGeometry(280, 90, 30, 30);
    timeButton_->setImage(toolkit::imageNamed(QStringLiteral("time.png")));
    timeButton_->setImageOpacity(0.5);
    timeButton_->setAccessibleName(tr("选择截止时间"));
    timeButton_->setAccessibleDescription(tr("打开日期和时间的滚轮"));
    connect(timeButton_, &QAbstractButton::clicked, this, [this] { showDeadlinePicker(); });
    line(view(), 128);

    ui::ViewHelpers::label(view(), QRect(10, 165, 40, 20), Qt::black, font)->setText(tr("目标 :"));
    textView_ = new QPlainTextEdit(view());
    textView_->setGeometry(50, 160, 250, 50);
    textView_->setFont(font);
    textView_->setAccessibleName(tr("目标"));
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui::ViewHelpers::setTextColor(textView_, Qt::black);
    // The hint is the field's grey placeholder, never its text; a stored goal's
    // text stays for the person to change, not to type again.
    textView_->setPlaceholderText(tr(GoalBook::kTitleHint.data()));
    if (editedGoal) textView_->setPlainText(toolkit::text(editedGoal->title));
    line(view(), 215);
    // Taken after the stored text is filled in, so a form left untouched compares equal and
    // reports no unsaved changes.
    opened_ = {deadline_, title()};
}

std::string GoalEditor::title() const { return toolkit::utf8(textView_->toPlainText()); }

// Before the view loads textView_ is still null, so isViewLoaded() is checked first. A form never
// shown has nothing unsaved.
bool GoalEditor::hasUnsavedChanges() const { return isViewLoaded() && std::pair(deadline_, title()) != opened_; }

// Focus leaves the text field first. An earlier sheet is scheduled for deletion before the new one
// replaces it in sheet_. The wheel always starts at the current date and time, not at the kept
// deadline.
void GoalEditor::showDeadlinePicker() {
    textView_->clearFocus();
    if (sheet_) sheet_->deleteLater();
    auto* sheet = new toolkit::ActionSheet(QStringLiteral("\n\n\n\n\n\n\n\n\n\n"));
    auto* done = new toolkit::Button(sheet->container());
    done->setGeometry(0, 0, 320, 30);
    done->setText(tr("完成"));
    done->setBackgroundColor(rgb(0xAAAAAA));
    done->setTitleColor(Qt::white);
    done->setFont(toolkit::systemFont(15));
    connect(done, &QAbstractButton::clicked, this, [this] { takePickedDate(); });
    auto* picker = new toolkit::DatePicker(sheet->container());
    picker->setGeometry(0, 30, 320, 230);
    picker->setMode(toolkit::DatePicker::Mode::DateAndTime);
    picker->pickerView()->setBackgroundColor(rgb(0xE1E1E1));
    picker->setDate(QDateTime::currentDateTime());
    sheet_ = sheet;
    picker_ = picker;
    sheetDone_ = done;
    sheet->showInWindow();
}

// Returns when the wheel is already gone. The picked date and time go to GoalBook::deadlineText as
// whole seconds since the epoch, and the label then shows GoalBook's rendering of that text in
// black instead of the grey hint.
void GoalEditor::takePickedDate() {
    if (!picker_) return;
    const model::Moment picked{std::chrono::seconds{picker_->date().toSecsSinceEpoch()}};
    if (sheet_) sheet_->dismissWithClickedButtonIndex(0, true);
    deadline_ = GoalBook::deadlineText(picked);
    deadlineLabel_->setText(toolkit::text(GoalBook::shownDeadline(deadline_)));
    ui::ViewHelpers::setTextColor(deadlineLabel_, Qt::black);
}

// editedGoal decides the call: editGoal by the stored id, or addGoal with the standard
// preferences. A StoreError brings an alert, and an unsaved result brings a notice. Only a saved
// result closes the form, and saveChanges relies on this answer.
bool GoalEditor::confirm() {
    model::EventStore& store = model::EventStore::instance();
    GoalBook::Result result;
    try {
        result = editedGoal ? GoalBook::editGoal(store, editedGoal->id, deadline_, title())
                            : GoalBook::addGoal(store, platform::Preferences::standard(), deadline_, title());
    } catch (const model::StoreError& error) {
        // Nothing was written: the form stays as it is, for another try.
        showAlert(toolkit::text(error.what()));
        return false;
    }
    if (!result.saved()) {
        // Nothing was written: the form stays as it is, for another try, and
        // says what is missing; a missing text brings the caret to its field.
        showNotice(toolkit::text(GoalBook::message(result.outcome)));
        if (result.outcome == GoalBook::Outcome::MissingTitle) textView_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    cancel();
    return true;
}

// Any open sheet is dismissed first without animation, so it does not outlive the screen, and then
// the screen is dismissed with animation.
void GoalEditor::cancel() {
    if (sheet_) sheet_->dismissWithClickedButtonIndex(0, false);
    dismissViewController(true);
}

}  // namespace tolvane::goals
