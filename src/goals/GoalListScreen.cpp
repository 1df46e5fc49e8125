/*
 * Shows the store's goals in a swipeable table and switches that one table between two modes.
 * Mode::Goals lists goals_ for shownState_, and Mode::StateChooser lists the two kChoices rows
 * that pick achieved or open goals. The table callbacks read mode_ to choose the row count and the
 * kind of cell, so each mode change is followed by reloadData. Swipe buttons record swipedRow_ and
 * either open the GoalEditor or raise an Alert. The Alert's answer marks done or deletes that row
 * through GoalBook and updates goals_ in place. viewWillAppear reloads the open goals each time
 * the screen is shown.
 */
#include "goals/GoalListScreen.h"

#include <iterator>

#include "goals/GoalEditor.h"
#include "model/EventStore.h"
#include "model/GoalBook.h"
#include "toolkit/Alert.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/Images.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::goals {

using toolkit::rgb;
namespace GoalBook = model::GoalBook;
namespace helpers = ui::ViewHelpers;

namespace {
// Separate reuse identifiers keep the two kinds of cell apart. The goal queue holds only
// SwipeCells, which is what lets cellForRowAtIndexPath static_cast what it dequeues.
const char* const kGoalCell = "CellIndentifier";
const char* const kChoiceCell = "CellIndentifier1";
// Each alert carries its tag, and each callback acts only when the tag matches and button 1 was
// pressed. An answer to the wrong kind of alert, or Cancel, does nothing.
constexpr int kConfirmDoneTag = 1001;
constexpr int kConfirmDeleteTag = 1002;
// An achieved goal reads greyed, behind a tick.
const QColor kAchievedText = rgb(0x8E8E93);
const QColor kLineColor = rgb(0xAAAAAA, 0.3);

// The chooser's rows, top to bottom.
struct Choice {
    const char* text;
    model::GoalState state;
};
// The order here is the chooser's row order: row 0 shows achieved goals and row 1 open goals.
// didSelectRowAtIndexPath indexes this array by row.
constexpr Choice kChoices[] = {
    {QT_TRANSLATE_NOOP("tolvane::goals::GoalListScreen", "完成"), model::GoalState::Achieved},
    {QT_TRANSLATE_NOOP("tolvane::goals::GoalListScreen", "未完成"), model::GoalState::Open}};

// A widget added to a parent that is already visible stays hidden until shown, so each rule is
// shown at once.
void addLine(QWidget* parent, const QRect& frame, const QColor& color) {
    QWidget* rule = helpers::addBackView(frame, color);
    rule->setParent(parent);
    rule->show();
}
}  // namespace

GoalListScreen::GoalListScreen(QObject* parent) : ui::SwipeTableScreen(parent) {}

GoalListScreen::~GoalListScreen() = default;

void GoalListScreen::viewDidLoad() {
    ui::SwipeTableScreen::viewDidLoad();
    // The title is a button without a parent that becomes the navigation item's title view. Its
    // arrow image sits at x 80 inside the button's 100 columns, and a tap opens or closes the
    // chooser.
    auto* title = new toolkit::Button;
    title->setGeometry(20, 0, 100, 20);
    title->setText(tr("我的目标"));
    title->setTitleColor(Qt::white);
    title->setFont(toolkit::systemFont(14));
    title->setTag(1000);
    QLabel* arrow = helpers::addImageView(QRect(80, 3, 16, 11), QStringLiteral("nav_accImage.png"));
    arrow->setParent(title);
    arrow->show();
    connect(title, &QAbstractButton::clicked, this, [this] { toggleStateChooser(); });
    titleButton_ = title;
    navigationItem().setTitleView(title);

    cancelButton_ = new toolkit::Button;
    cancelButton_->setGeometry(10, 30, 23, 23);
    cancelButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("cancel")));
    cancelButton_->setAccessibleName(tr("返回"));
    cancelButton_->setAccessibleDescription(tr("回到当天的记录"));
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { goBack(); });
    navigationItem().setLeftItem(cancelButton_);

    addButton_ = new toolkit::Button;
    addButton_->setGeometry(0, 0, 29, 29);
    addButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("ic_title_add.png")));
    addButton_->setAccessibleName(tr("创建目标"));
    addButton_->setAccessibleDescription(tr("打开目标编辑器"));
    connect(addButton_, &QAbstractButton::clicked, this, [this] { openEditor(nullptr); });
    navigationItem().setRightItem(addButton_);

    toolkit::TableView* table = tableView();
    table->setShowsSeparators(false);
    // The table is 504 high on a tall display and 416 otherwise.
    table->setGeometry(0, 0, 320, toolkit::Display::isTall() ? 504 : 416);
    table->setTableHeaderView(makeHeader());
    // Escape closes the chooser of achieved and open goals without a choice, else goes back as the cancel image does.
    toolkit::KeyCommands::of(view()).add(Qt::Key_Escape, [this] {
        // Escape mirrors the visible controls. With the chooser open it closes the chooser and
        // keeps the goals already loaded; otherwise it goes back.
        if (mode_ == Mode::StateChooser)
            toggleStateChooser();
        else
            goBack();
    });
}

void GoalListScreen::viewWillAppear(bool animated) {
    ui::SwipeTableScreen::viewWillAppear(animated);
    // Back from the editor (or first shown): the open goals, whatever was shown before.
    loadGoals(model::GoalState::Open);
    if (mode_ == Mode::Goals) tableView()->setTableHeaderView(makeHeader());
    tableView()->reloadData();
}

// shownState_ is set before reading, so the header names the requested state even when reading
// fails. On a StoreError the list is emptied and the error shown.
void GoalListScreen::loadGoals(model::GoalState state) {
    shownState_ = state;
    try {
        goals_ = model::EventStore::instance().goals(state);
    } catch (const model::StoreError& error) {
        // A store that cannot be read is said so, never shown as no goals.
        goals_.clear();
        showAlert(toolkit::text(error.what()));
    }
}

// Two columns split at x 130, the same divider the goal rows draw. The right heading depends on
// shownState_, so the header must be rebuilt after each loadGoals.
QWidget* GoalListScreen::makeHeader() const {
    auto* header = new QWidget;
    header->resize(320, kHeaderHeight);
    helpers::setBackgroundColor(header, rgb(0xF2F2F2));
    const QFont font = toolkit::systemFont(12);
    helpers::label(header, QRect(10, 5, 100, 30), Qt::black, font, Qt::AlignCenter)->setText(tr("时间"));
    helpers::label(header, QRect(140, 5, 160, 30), Qt::black, font, Qt::AlignCenter)
        ->setText(shownState_ == model::GoalState::Achieved ? tr("已完成的目标") : tr("目标"));
    addLine(header, QRect(0, 39, 320, 1), kLineColor);
    addLine(header, QRect(130, 0, 1, 40), kLineColor);
    return header;
}

void GoalListScreen::showGoals() {
    mode_ = Mode::Goals;
    tableView()->setBackgroundColor(Qt::transparent);
    tableView()->setTableHeaderView(makeHeader());
}

// An open swipe menu is closed without animation first, so a row's buttons never stay on screen
// over chooser rows. Opening the chooser drops the header and greys the background; closing it
// rebuilds the goal header.
void GoalListScreen::toggleStateChooser() {
    if (isMenuEditing()) hideMenuAnimated(false);
    if (mode_ == Mode::Goals) {
        mode_ = Mode::StateChooser;
        tableView()->setShowsSeparators(false);
        tableView()->setBackgroundColor(rgb(0xEFEFF4));
        tableView()->setTableHeaderView(nullptr);
    } else {
        // Closed without a choice: the goals shown stay as they were.
        showGoals();
    }
    tableView()->reloadData();
}

int GoalListScreen::numberOfRowsInSection(toolkit::TableView&, int) {
    // In chooser mode the count is always the 2 kChoices rows; otherwise it is the number of
    // loaded goals.
    return mode_ == Mode::StateChooser ? static_cast<int>(std::size(kChoices)) : static_cast<int>(goals_.size());
}

int GoalListScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return kRowHeight; }

toolkit::TableViewCell* GoalListScreen::cellForRowAtIndexPath(toolkit::TableView& table,
                                                              const toolkit::IndexPath& path) {
    // A reused choice cell still holds its old label and rule, so its content is cleared and
    // rebuilt on every call.
    if (mode_ == Mode::StateChooser) {
        auto* cell = table.dequeueReusableCell(QString::fromLatin1(kChoiceCell));
        if (!cell) cell = new toolkit::TableViewCell(QString::fromLatin1(kChoiceCell));
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::Gray);
        cell->clearContentView();
        helpers::label(cell->contentView(), QRect(20, 10, 100, 20), Qt::black, toolkit::systemFont(16))
            ->setText(tr(kChoices[path.row].text));
        addLine(cell->contentView(), QRect(0, 44, 320, 1), QColor(127, 127, 127, 77));
        for (QWidget* child : cell->contentView()->findChildren<QWidget*>()) child->show();
        return cell;
    }
    auto* cell = static_cast<ui::SwipeCell*>(table.dequeueReusableCell(QString::fromLatin1(kGoalCell)));
    if (!cell) {
        cell = new ui::SwipeCell(QString::fromLatin1(kGoalCell));
        cell->setDelegate(this);
    }
    QWidget* front = cell->frontView();
    // Only direct children of the front view are deleted, which also removes their own children. A
    // reused cell then shows nothing from an earlier goal. setIndexPath tells the swipe callbacks
    // which row was swiped.
    for (QWidget* child : front->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    cell->setIndexPath(path);
    cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::Gray);
    const model::Goal& goal = goals_.at(static_cast<std::size_t>(path.row));
    // An achieved goal offers no " 完成"; any goal can go.
    const bool achieved = goal.state == model::GoalState::Achieved;
    // The left button is hidden for an achieved goal. The delete button is set on every goal.
    cell->setLeftButtonShown(!achieved);
    cell->setOuterButton(tr("删除"));
    const QFont font = toolkit::systemFont(12);
    const QColor color = achieved ? kAchievedText : QColor(Qt::black);
    helpers::label(front, QRect(10, 10, 110, 30), color, font)
        ->setText(toolkit::text(GoalBook::shownDeadline(goal.deadline)));
    const QString title = toolkit::text(goal.title);
    helpers::label(front, QRect(132, 10, 180, 30), color, font, Qt::AlignCenter)
        ->setText(achieved ? QStringLiteral("✓ ") + title : title);
    addLine(front, QRect(0, 44, 320, 1), kLineColor);
    addLine(front, QRect(130, 0, 1, 44), kLineColor);
    for (QWidget* child : front->findChildren<QWidget*>()) child->show();
    return cell;
}

// The row is always deselected. In Goals mode a tap does nothing more; in chooser mode it loads
// the chosen state and goes back to the goal list.
void GoalListScreen::didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    table.deselectRow(path, true);
    if (mode_ != Mode::StateChooser) return;
    loadGoals(kChoices[path.row].state);
    showGoals();
    table.reloadData();
}

// editedGoal is a std::optional<model::Goal>, so the goal is copied in. It is set before
// presenting because the editor reads it when its view loads.
void GoalListScreen::openEditor(const model::Goal* goal) {
    auto* editor = new GoalEditor;
    if (goal) editor->editedGoal = *goal;
    presentViewController(editor, true);
}

// Null when nothing is presented or when the presented screen is not a GoalEditor.
GoalEditor* GoalListScreen::editor() const { return dynamic_cast<GoalEditor*>(presentedViewController()); }

void GoalListScreen::goBack() {
    if (toolkit::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

// The base class handles the tap first. The row is then checked against goals_ before the editor
// opens on that goal.
void GoalListScreen::swipeCellDidTapRightButton(ui::SwipeCell& cell, const toolkit::IndexPath& indexPath) {
    swipedRow_ = indexPath;
    ui::SwipeTableScreen::swipeCellDidTapRightButton(cell, indexPath);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(goals_.size())) return;
    openEditor(&goals_[static_cast<std::size_t>(indexPath.row)]);
}

// The callback reads swipedRow_ when the alert is answered, not the indexPath given here.
void GoalListScreen::swipeCellDidTapLeftButton(ui::SwipeCell&, const toolkit::IndexPath& indexPath) {
    swipedRow_ = indexPath;
    auto* alert = new toolkit::Alert(tr("提示"), tr("将该目标标记为完成?"),
                                     [this](toolkit::Alert& shown, int button) {
                                         if (shown.tag() == kConfirmDoneTag && button == 1) markDone(swipedRow_);
                                     },
                                     tr("取消"), {tr("确定")});
    alert->setTag(kConfirmDoneTag);
    alert->show();
}

void GoalListScreen::swipeCellDidTapOuterButton(ui::SwipeCell&, const toolkit::IndexPath& indexPath) {
    swipedRow_ = indexPath;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(goals_.size())) return;
    auto* alert =
        new toolkit::Alert(tr("删除该目标?"), toolkit::text(goals_[static_cast<std::size_t>(indexPath.row)].title),
                           [this](toolkit::Alert& shown, int button) {
                               if (shown.tag() == kConfirmDeleteTag && button == 1) deleteGoal(swipedRow_);
                           },
                           tr("取消"), {tr("删除")});
    alert->setTag(kConfirmDeleteTag);
    alert->show();
}

// The iterator is taken before the store call. goals_ does not change in between, so erase uses a
// valid position. The row leaves the list even when GoalBook reports it unsaved, after that
// message is shown.
void GoalListScreen::deleteGoal(const toolkit::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(goals_.size())) return;
    const auto at = goals_.begin() + path.row;
    GoalBook::Result result;
    try {
        result = GoalBook::deleteGoal(model::EventStore::instance(), at->id);
    } catch (const model::StoreError& error) {
        showAlert(toolkit::text(error.what()));
        return;
    }
    // Gone from the store (or already gone): gone from the list.
    if (!result.saved()) showAlert(toolkit::text(GoalBook::message(result.outcome)));
    goals_.erase(at);
    if (isMenuEditing()) hideMenuAnimated(false);
    tableView()->reloadData();
}

// The goal is changed in place in goals_, so the row stays in the list with a tick and no done
// button until the next loadGoals. A StoreError or an unsaved result leaves the row unchanged.
void GoalListScreen::markDone(const toolkit::IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<int>(goals_.size())) return;
    model::Goal& goal = goals_[static_cast<std::size_t>(path.row)];
    GoalBook::Result result;
    try {
        result = GoalBook::markDone(model::EventStore::instance(), goal.id);
    } catch (const model::StoreError& error) {
        showAlert(toolkit::text(error.what()));
        return;
    }
    if (!result.saved()) {
        showAlert(toolkit::text(GoalBook::message(result.outcome)));
        return;
    }
    // The row stays until the list is next loaded, closed and showing the goal achieved.
    goal.state = model::GoalState::Achieved;
    if (isMenuEditing()) hideMenuAnimated(false);
    tableView()->reloadData();
}

}  // namespace tolvane::goals
