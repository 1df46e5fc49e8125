/*
 * Drives the goal screens end to end through a real application delegate, with a fresh test home,
 * a tap or key per step and the event store or command line checked after each. The GoalScreens
 * fixture launches the app, walks from the main screen's side menu to the goal list, and offers
 * helpers that find the list, editor, rows, notices and alerts by walking the live widget tree.
 * Tests run in call order: launch() first, then openList(), and only then the list, table and
 * editor helpers. HurriedGoals reruns double-click cases with a system pointer, once with screen
 * slides animated and once without.
 */
#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <sstream>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LogoButton.h"
#include "app/MainScreen.h"
#include "app/SideMenuButton.h"
#include "cli/CommandLine.h"
#include "goals/GoalEditor.h"
#include "goals/GoalListScreen.h"
#include "model/EventStore.h"
#include "model/GoalBook.h"
#include "platform/Preferences.h"
#include "support/Keys.h"
#include "support/SystemPointer.h"
#include "support/TestHome.h"
#include "support/TimedFinger.h"
#include "support/Typing.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Alert.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/DatePicker.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"
#include "ui/SwipeCell.h"

namespace tolvane::goals {
namespace {

namespace GoalBook = model::GoalBook;
using model::GoalState;

// ASSERT_TRUE here returns from this helper only; the click goes to the widget's own centre, with
// no window mapping.
void tap(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The picture is named after the step, so "goal-list" becomes goal-list.png in the test output
// directory, which is created first if missing.
void savePicture(QWidget* window, const char* name) {
    std::filesystem::create_directories(TOLVANE_TEST_OUTPUT);
    window->grab().save(QString::fromLatin1(TOLVANE_TEST_OUTPUT "/%1.png").arg(QLatin1String(name)));
}

// A person with the window open on the main screen, going to "我的目标".
class GoalScreens : public ::testing::Test {
protected:
    // The home member is built before this body runs, so the store connection is closed after the
    // test home exists and any earlier connection is dropped.
    GoalScreens() { model::EventStore::instance().closeConnection(); }
    // The app is torn down before the store connection closes, and both happen before the home
    // member is destroyed, as members go in reverse order after this body.
    ~GoalScreens() override {
        app.reset();
        model::EventStore::instance().closeConnection();
    }

    // main is taken from the navigation stack's top right after launch, so it is the main screen
    // only when nothing else was pushed. The window is made active so key presses and focus checks
    // reach it.
    void launch() {
        app = std::make_unique<app::AppDelegate>();
        ASSERT_TRUE(app->didFinishLaunching());
        main = static_cast<app::MainScreen*>(app->mainNav()->topViewController());
        QApplication::setActiveWindow(app->window());
    }

    // From the main screen's side menu to the goal list.
    void openList() {
        // Tapping the logo opens the side menu; the Goals entry then pushes the list, and
        // processEvents lets that push finish before list() is checked.
        tap(main->logoButton());
        tap(main->sideMenu()->entry(app::SideMenu::Entry::Goals));
        QCoreApplication::processEvents();
        ASSERT_TRUE(list());
    }

    // dynamic_cast yields null whenever the top screen is not the goal list, so list() doubles as
    // a test of which screen is showing, and editor() stays null-safe through it.
    GoalListScreen* list() const { return dynamic_cast<GoalListScreen*>(app->mainNav()->topViewController()); }
    GoalEditor* editor() const { return list() ? list()->editor() : nullptr; }
    // table(), row() and rowText() expect the list to be on top; they dereference list() without a
    // check.
    toolkit::TableView* table() const { return list()->tableView(); }
    QWidget* window() const { return app->window(); }
    ui::SwipeCell* row(int index) const { return dynamic_cast<ui::SwipeCell*>(table()->cellForRow({0, index})); }
    // Joins every label in the row's front view with '|', giving for example "2026年06月01日前|读完三本书":
    // the deadline, then the text.
    QString rowText(int index) const {
        QStringList texts;
        for (QLabel* label : row(index)->frontView()->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char('|'));
    }

    // The newest notice on screen.
    QString notice() const {
        // Keeps the last label named toastText found under the window, or an empty string when
        // there is none.
        QString text;
        for (QLabel* label : window()->findChildren<QLabel*>(QStringLiteral("toastText"))) text = label->text();
        return text;
    }

    // The picker is set to a full date and time, but the label and the store keep the day only, as
    // the tests on kJune1At2330 show.
    void pickDeadline(const QDateTime& when) {
        tap(editor()->timeButton());
        ASSERT_TRUE(editor()->deadlineSheet());
        ASSERT_TRUE(editor()->deadlinePicker());
        EXPECT_EQ(editor()->deadlinePicker()->mode(), toolkit::DatePicker::Mode::DateAndTime);
        editor()->deadlinePicker()->setDate(when);
        tap(editor()->sheetDoneButton());
    }

    // The text view is tapped first so it has focus before the keys are typed.
    void typeGoal(const QString& text) {
        tap(editor()->textView());
        testsupport::typeText(editor()->textView(), text);
    }

    // "+", a deadline, a text, ✓.
    void addGoal(const QDateTime& when, const QString& text) {
        // The editor is asserted after "+" because every later step would dereference it.
        tap(list()->addButton());
        ASSERT_TRUE(editor());
        pickDeadline(when);
        typeGoal(text);
        tap(editor()->confirmButton());
        // processEvents lets the editor's dismissal and the list's reload settle before the caller
        // checks rows or the store.
        QCoreApplication::processEvents();
    }

    // Drags the row open with a hand's pace.
    void swipeOpen(int index) {
        // The drag starts at (250, 22) inside the cell and is mapped into window coordinates
        // because the finger sends its events to the window. It moves left in steps of (-10, 0);
        // the row must end with its menu shown.
        ui::SwipeCell* cell = row(index);
        ASSERT_TRUE(cell);
        testsupport::TimedFinger finger(window());
        finger.drag(cell->mapTo(window(), QPoint(250, 22)), {-10, 0}, 15, 60);
        ASSERT_FALSE(cell->isMenuHidden());
    }

    void tapButton(toolkit::Button* button) {
        // Unlike tap(), this presses at the button's centre through the window, the way a finger
        // would, so the swipe row sees the touch as it would on screen.
        testsupport::TimedFinger finger(window());
        finger.tap(button->mapTo(window(), button->rect().center()));
    }

    // The alert on screen, the newest when there are several.
    toolkit::Alert* alert() const {
        // Of all the visible alerts, the last one found wins; when none is visible the result is
        // null.
        toolkit::Alert* shown = nullptr;
        for (toolkit::Alert* a : window()->findChildren<toolkit::Alert*>())
            if (a->isVisible()) shown = a;
        return shown;
    }

    // What `tolvane goals [state]` prints.
    static std::string commandLine(const std::vector<std::string>& arguments) {
        // The command runs in-process against the same store. Its error stream is printed only
        // when it does not return kOk, and its standard output is returned for matching.
        std::ostringstream out, err;
        EXPECT_EQ(cli::CommandLine::run(arguments, out, err), cli::CommandLine::kOk) << err.str();
        return out.str();
    }

    static std::filesystem::path storePath() {
        // The store file sits under $TOLVANE_HOME/Documents, the same database the app and the
        // command line open.
        return std::filesystem::path(std::getenv("TOLVANE_HOME")) / "Documents" / "MOVA.sqlite";
    }

    // Makes the store refuse one kind of write to the goals, as a damaged or full disk would.
    static void refuse(const char* what) {
        // The connection is closed so the trigger can be added through a separate sqlite handle on
        // the same file.
        ASSERT_TRUE(model::EventStore::instance().isAvailable());
        model::EventStore::instance().closeConnection();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
        // With "INSERT" the text reads "CREATE TRIGGER refuse BEFORE INSERT ON target ...". Each
        // such write then aborts with the message 'refused', which the tests expect to see quoted
        // in the app's alert.
        const std::string sql = std::string("CREATE TRIGGER refuse BEFORE ") + what +
                                " ON target BEGIN SELECT RAISE(ABORT, 'refused'); END;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // home is declared first so it outlives app and main during destruction.
    testsupport::TestHome home;
    std::unique_ptr<app::AppDelegate> app;
    app::MainScreen* main = nullptr;
};

// 23:30 sits late in the day, so the saved "2026年06月01日前" shows that the time is dropped, not
// rounded into June 2.
const QDateTime kJune1At2330(QDate(2026, 6, 1), QTime(23, 30));

TEST_F(GoalScreens, TheEditorChecksTheDeadlineFirstThenTheText) {
    launch();
    openList();
    tap(list()->addButton());
    ASSERT_TRUE(editor());
    // Until a deadline is picked, the label shows its placeholder wording, not a date.
    EXPECT_EQ(editor()->titleLabel()->text(), "创建目标");
    EXPECT_EQ(editor()->deadlineLabel()->text(), "（在此时间之前)");
    // The goal's hint is the field's placeholder, drawn grey, never its text.
    EXPECT_EQ(editor()->textView()->toPlainText(), "");
    EXPECT_EQ(editor()->textView()->placeholderText(), "请输入您的内容");
    // The viewport is grabbed and its darkest grey value found. For example, a hint drawn at grey
    // 150 passes both bounds: under 230 means something was drawn, over 60 means it is not black
    // text.
    const QImage hint = editor()->textView()->viewport()->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < hint.height(); ++y)
        for (int x = 0; x < hint.width(); ++x) darkest = std::min(darkest, qGray(hint.pixel(x, y)));
    EXPECT_LT(darkest, 230) << "the hint shows";
    EXPECT_GT(darkest, 60) << "in grey, not in the black of a goal's text";
    // The text is typed before the deadline is picked, to show the deadline is checked first even
    // when the text is ready.
    typeGoal(QStringLiteral("跑完十公里"));
    tap(editor()->confirmButton());
    EXPECT_EQ(notice(), "请输入目标时间!") << "even with a text entered";
    ASSERT_TRUE(editor());

    // The editor is cancelled and reopened so the second round starts from an empty text with a
    // deadline picked.
    tap(editor()->cancelButton());
    QCoreApplication::processEvents();
    tap(list()->addButton());
    pickDeadline(kJune1At2330);
    EXPECT_EQ(editor()->deadlineLabel()->text(), "2026年06月01日前") << "the day only";
    // The window is activated so the focus check below can pass; an inactive window reports no
    // focused widget.
    testsupport::activate(window());
    tap(editor()->confirmButton());
    EXPECT_EQ(notice(), "请输入目标内容") << "the untouched hint is no text";
    ASSERT_TRUE(editor());
    // And the caret waits where the text goes; blanks alone are no text either.
    EXPECT_TRUE(editor()->textView()->hasFocus());
    // Three spaces followed by Return, which acts as ✓, are still refused with the missing-content
    // notice.
    testsupport::typeText(editor()->textView(), QStringLiteral("   "));
    testsupport::pressKey(window(), Qt::Key_Return);
    EXPECT_EQ(notice(), "请输入目标内容");
    ASSERT_TRUE(editor());
    savePicture(window(), "goal-editor-refused");
    EXPECT_TRUE(model::EventStore::instance().goals(GoalState::Open).empty());
}

TEST_F(GoalScreens, NewGoalsTakeTheNextIdentifiersAndTheDayOnly) {
    // pageMark is the identifier counter: from 7, the two new goals take "8" and "9", and the
    // counter ends at 9.
    platform::Preferences::standard().set("pageMark", platform::Value(std::int64_t{7}));
    launch();
    openList();
    addGoal(kJune1At2330, QStringLiteral("读完三本书"));
    EXPECT_FALSE(editor()) << "saved and closed";
    addGoal(QDateTime(QDate(2026, 7, 2), QTime(8, 0)), QStringLiteral("Learn Qt"));
    const auto goals = model::EventStore::instance().goals(GoalState::Open);
    ASSERT_EQ(goals.size(), 2u);
    EXPECT_EQ(goals[0], (model::Goal{"8", "2026年06月01日前", "读完三本书", GoalState::Open}));
    EXPECT_EQ(goals[1], (model::Goal{"9", "2026年07月02日前", "Learn Qt", GoalState::Open}));
    EXPECT_EQ(platform::Preferences::standard().integer("pageMark"), 9);
    // Back on the list, both rows show their deadline and text.
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(rowText(0), "2026年06月01日前|读完三本书");
}

TEST_F(GoalScreens, EditingKeepsTheStoredTextUntilThePersonChangesIt) {
    auto& store = model::EventStore::instance();
    // Stored before launch, so the list loads it on opening; in a fresh home it gets identifier
    // "1", which findGoal uses below.
    ASSERT_TRUE(GoalBook::addGoal(store, platform::Preferences::standard(), "2026年06月01日前", "跑步").saved());
    launch();
    openList();
    swipeOpen(0);
    // In the swipe row the right button is "编辑"; it opens the editor filled with the stored goal.
    tapButton(row(0)->rightButton());
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "编辑目标");
    EXPECT_EQ(editor()->deadlineLabel()->text(), "2026年06月01日前");
    tap(editor()->textView());
    EXPECT_EQ(editor()->textView()->toPlainText(), "跑步") << "beginning to edit keeps the goal's text";
    // Ctrl+End puts the caret at the end, so the typed "五公里" joins the stored "跑步" to give
    // "跑步五公里".
    QTest::keyClick(editor()->textView(), Qt::Key_End, Qt::ControlModifier);
    testsupport::typeText(editor()->textView(), QStringLiteral("五公里"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor());
    const auto goal = GoalBook::findGoal(store, "1");
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->title, "跑步五公里");
    EXPECT_EQ(goal->deadline, "2026年06月01日前");
}

TEST_F(GoalScreens, ARefusedWriteKeepsTheEditorOpenAndTheCounter) {
    // The counter starts at 3, and the failed insert must leave it at 3, not 4.
    platform::Preferences::standard().set("pageMark", platform::Value(std::int64_t{3}));
    // INSERTs on target are refused before launch, so adding a goal fails while reads still work.
    refuse("INSERT");
    launch();
    openList();
    addGoal(kJune1At2330, QStringLiteral("跑步"));
    ASSERT_TRUE(editor()) << "nothing was written: the form stays";
    ASSERT_TRUE(alert()) << "a store that refuses is said so in an alert";
    // The streamed message is built only when the check fails, so the full alert text is shown
    // then.
    EXPECT_TRUE(alert()->message().contains("nothing was changed")) << alert()->message().toStdString();
    EXPECT_TRUE(alert()->message().contains("refused")) << "the store's own reason";
    EXPECT_EQ(editor()->textView()->toPlainText(), "跑步");
    EXPECT_EQ(platform::Preferences::standard().integer("pageMark"), 3);
    EXPECT_TRUE(model::EventStore::instance().goals(GoalState::Open).empty());
}

TEST_F(GoalScreens, ARefusedMarkSaysSo) {
    auto& store = model::EventStore::instance();
    ASSERT_TRUE(GoalBook::addGoal(store, platform::Preferences::standard(), "2026年06月01日前", "跑步").saved());
    // Only UPDATEs are refused here, so marking a goal done fails while the goal added above stays
    // readable.
    refuse("UPDATE");
    launch();
    openList();
    swipeOpen(0);
    // The left swipe button marks the goal done; its confirmation alert comes first, and button 1
    // confirms.
    tapButton(row(0)->leftButton());
    ASSERT_TRUE(alert());
    alert()->clickButton(1);
    QCoreApplication::processEvents();
    // After confirming, the newest visible alert is the failure report, not the confirmation.
    toolkit::Alert* failure = alert();
    ASSERT_TRUE(failure) << "a failed update is reported";
    EXPECT_NE(failure->message().toStdString().find("nothing was changed"), std::string::npos)
        << failure->message().toStdString();
    EXPECT_EQ(store.goals(GoalState::Open).size(), 1u);
}

TEST_F(GoalScreens, TheListShowsOpenGoalsAndTheChooserSwitches) {
    launch();
    openList();
    // With no goals only the header shows.
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
    // With no goals the table still carries its header, sized to kHeaderHeight.
    ASSERT_TRUE(table()->tableHeaderView());
    EXPECT_EQ(table()->tableHeaderView()->height(), GoalListScreen::kHeaderHeight);

    auto& store = model::EventStore::instance();
    auto& preferences = platform::Preferences::standard();
    ASSERT_TRUE(GoalBook::addGoal(store, preferences, "2026年06月01日前", "甲").saved());
    ASSERT_TRUE(GoalBook::addGoal(store, preferences, "2026年06月02日前", "乙").saved());
    // Goal "2" is done and goal "1" stays open. The screen loaded before these writes, so it is
    // reloaded and redrawn by hand.
    ASSERT_TRUE(GoalBook::markDone(store, "2").saved());
    list()->loadGoals(GoalState::Open);
    table()->reloadData();
    // A snapshot of the open goals, used to show that a trip through the chooser leaves them
    // unchanged.
    const auto shown = list()->goals();

    // The title twice: the chooser and back, the goals unchanged.
    tap(list()->titleButton());
    // In chooser mode the table lists states instead of goals, with no header: two rows here.
    EXPECT_EQ(list()->mode(), GoalListScreen::Mode::StateChooser);
    EXPECT_FALSE(table()->tableHeaderView());
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
    tap(list()->titleButton());
    EXPECT_EQ(list()->mode(), GoalListScreen::Mode::Goals);
    EXPECT_EQ(list()->goals(), shown);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 1);

    // "完成" lists only the done goals; the editor and back lists the open ones again.
    tap(list()->titleButton());
    // The chooser's first row shows the done goals, so only "乙" is listed.
    tap(table()->cellForRow({0, 0}));
    ASSERT_EQ(list()->goals().size(), 1u);
    EXPECT_EQ(list()->goals()[0].title, "乙");
    // Opening and cancelling the editor brings back the open goals, so "甲" is listed again.
    tap(list()->addButton());
    tap(editor()->cancelButton());
    QCoreApplication::processEvents();
    ASSERT_EQ(list()->goals().size(), 1u);
    EXPECT_EQ(list()->goals()[0].title, "甲");

    // The cancel image goes back to the main screen.
    tap(list()->cancelButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(app->mainNav()->topViewController(), main);
}

// The whole road, as a person takes it, with the command line agreeing at every step.
TEST_F(GoalScreens, APersonAddsMarksAndReopensGoals) {
    // Each step below is checked against the command line, which reads the same store and prints
    // "no open goals" when it is empty.
    launch();
    openList();
    EXPECT_EQ(commandLine({"goals"}), "no open goals\n");

    addGoal(kJune1At2330, QStringLiteral("跑完十公里"));
    // The second goal is entered by hand, not through addGoal, so pictures can be saved with the
    // picker and the editor open.
    tap(list()->addButton());
    tap(editor()->timeButton());
    ASSERT_TRUE(editor()->deadlinePicker());
    editor()->deadlinePicker()->setDate(QDateTime(QDate(2026, 9, 1), QTime(9, 0)));
    savePicture(window(), "goal-picker");
    tap(editor()->sheetDoneButton());
    typeGoal(QStringLiteral("读完三本书"));
    savePicture(window(), "goal-editor");
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
    savePicture(window(), "goal-list");
    std::string open = commandLine({"goals"});
    EXPECT_NE(open.find("跑完十公里"), std::string::npos);
    EXPECT_NE(open.find("读完三本书"), std::string::npos);

    // Swipe the first goal, " 完成", "确定".
    swipeOpen(0);
    savePicture(window(), "goal-swipe-row");
    EXPECT_EQ(row(0)->leftButton()->text(), " 完成");
    EXPECT_EQ(row(0)->rightButton()->text(), "编辑");
    tapButton(row(0)->leftButton());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "提示");
    EXPECT_EQ(alert()->message(), "将该目标标记为完成?");
    // Tag 1001 marks the mark-done question among alerts.
    EXPECT_EQ(alert()->tag(), 1001);
    // Button 1 confirms. The row then stays listed but closed, its text prefixed "✓ ".
    alert()->clickButton(1);
    QCoreApplication::processEvents();
    // It stays in view until the next load, its row closed and showing it achieved:
    // greyed behind a tick, with no " 完成" any more.
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(row(0)->isMenuHidden());
    EXPECT_FALSE(list()->isMenuEditing());
    EXPECT_EQ(rowText(0), "2026年06月01日前|✓ 跑完十公里");
    EXPECT_EQ(rowText(1), "2026年09月01日前|读完三本书");
    // Reopened, the done row hides " 完成" and keeps "删除" as its outer button.
    swipeOpen(0);
    EXPECT_FALSE(row(0)->leftButton()->isVisibleTo(row(0)));
    EXPECT_EQ(row(0)->outerButton()->text(), "删除");
    savePicture(window(), "goal-marked-done");
    // The menu is closed without animation so the chooser tap below is not blocked by an open row.
    list()->hideMenuAnimated(false);
    // The done goal now appears only under "goals done", and no longer in the open listing.
    EXPECT_EQ(commandLine({"goals", "done"}).find("跑完十公里") != std::string::npos, true);
    EXPECT_EQ(commandLine({"goals"}).find("跑完十公里"), std::string::npos);

    // The chooser's "完成" lists it.
    tap(list()->titleButton());
    savePicture(window(), "goal-chooser");
    tap(table()->cellForRow({0, 0}));
    ASSERT_EQ(table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(rowText(0), "2026年06月01日前|✓ 跑完十公里");
    // The achieved list says what it is.
    QStringList heading;
    for (QLabel* label : table()->tableHeaderView()->findChildren<QLabel*>()) heading << label->text();
    EXPECT_TRUE(heading.contains("已完成的目标")) << heading.join('|').toStdString();
    savePicture(window(), "goal-list-achieved");

    // "编辑" on it from the done list, ✓: it is open again.
    swipeOpen(0);
    tapButton(row(0)->rightButton());
    ASSERT_TRUE(editor());
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor());
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2) << "back to the open goals";
    EXPECT_NE(commandLine({"goals"}).find("跑完十公里"), std::string::npos);
    EXPECT_EQ(commandLine({"goals", "done"}), "no achieved goals\n");
    EXPECT_EQ(GoalBook::findGoal(model::EventStore::instance(), "1")->state, GoalState::Open);
}

// "删除" in the swipe row, after "删除该目标?": the goal goes from the list and the store.
TEST_F(GoalScreens, AGoalIsDeletedFromItsSwipeRowOnceConfirmed) {
    auto& store = model::EventStore::instance();
    auto& preferences = platform::Preferences::standard();
    ASSERT_TRUE(GoalBook::addGoal(store, preferences, "2026年06月01日前", "甲").saved());
    ASSERT_TRUE(GoalBook::addGoal(store, preferences, "2026年06月02日前", "乙").saved());
    launch();
    openList();
    swipeOpen(0);
    // The outer button is checked before use because delete is only offered in the outer slot.
    ASSERT_TRUE(row(0)->outerButton());
    EXPECT_EQ(row(0)->outerButton()->text(), "删除");
    // From the right: "编辑", " 完成", "删除", side by side.
    EXPECT_LT(row(0)->outerButton()->x(), row(0)->leftButton()->x());
    EXPECT_LT(row(0)->leftButton()->x(), row(0)->rightButton()->x());
    savePicture(window(), "goal-swipe-row-delete");
    tapButton(row(0)->outerButton());
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "删除该目标?");
    // The alert's message is the goal's own text, "甲", so the person sees which goal goes.
    EXPECT_EQ(alert()->message(), "甲");
    EXPECT_EQ(alert()->buttonTitles(), QStringList({"取消", "删除"}));
    // Button 0 is "取消": nothing is deleted and both goals stay in the store.
    alert()->clickButton(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.goals(GoalState::Open).size(), 2u);

    tapButton(row(0)->outerButton());
    ASSERT_TRUE(alert());
    // Button 1 is "删除": the row goes, the remaining row closes, and goal "1" is gone from the
    // store and from the command line.
    alert()->clickButton(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(rowText(0), "2026年06月02日前|乙");
    EXPECT_TRUE(row(0)->isMenuHidden());
    EXPECT_FALSE(GoalBook::findGoal(store, "1"));
    EXPECT_EQ(commandLine({"goals"}).find("甲"), std::string::npos);
}

// Closing the window while the goal editor holds typed changes asks first.
TEST_F(GoalScreens, ClosingTheWindowWithATypedGoalAsks) {
    launch();
    testsupport::activate(window());
    openList();
    tap(list()->addButton());
    pickDeadline(kJune1At2330);
    typeGoal(QStringLiteral("跑步"));
    auto* closing = static_cast<toolkit::Window*>(window());
    QCloseEvent close;
    // The close event is marked spontaneous so the window handles it as one coming from the window
    // system rather than from the program.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::instance()->notify(closing, &close);
    ASSERT_TRUE(closing->closeQuestion());
    // Button 1 of the close question saves the typed goal before the window goes; the wait allows
    // up to 5000 ms for it to hide.
    closing->closeQuestion()->clickButton(1);
    ASSERT_TRUE(QTest::qWaitFor([closing] { return !closing->isVisible(); }, 5000));
    const auto goals = model::EventStore::instance().goals(GoalState::Open);
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].title, "跑步");
}

// The keyboard: Escape leaves the sheet, then the editor, as ✕ does; Return is
// ✓, even inside the goal's text; Escape closes the chooser, then the list.
TEST_F(GoalScreens, KeysLeaveAndSaveLikeTheBarButtons) {
    launch();
    testsupport::activate(window());
    openList();
    // Each key press is followed by processEvents so dismissals finish before the next check.
    auto press = [this](Qt::Key key) {
        testsupport::pressKey(window(), key);
        QCoreApplication::processEvents();
    };
    tap(list()->addButton());
    ASSERT_TRUE(editor());
    tap(editor()->timeButton());
    // QPointer turns null if the sheet is deleted on dismissal, so the check after Escape accepts
    // either a deleted or a hidden sheet.
    QPointer<toolkit::ActionSheet> sheet = editor()->deadlineSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    press(Qt::Key_Escape);
    EXPECT_TRUE(!sheet || !sheet->isVisible());
    ASSERT_TRUE(editor());
    // Escape on the sheet picks nothing: the label keeps its placeholder.
    EXPECT_EQ(editor()->deadlineLabel()->text(), "（在此时间之前)") << "nothing picked";
    press(Qt::Key_Escape);
    EXPECT_FALSE(editor());
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);

    tap(list()->addButton());
    pickDeadline(QDateTime(QDate(2031, 6, 1), QTime(9, 0)));
    typeGoal(QStringLiteral("Run"));
    // Return from inside the text view acts as ✓: the goal is saved and the editor closes.
    press(Qt::Key_Return);
    EXPECT_FALSE(editor());
    ASSERT_EQ(table()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(rowText(0).contains(QStringLiteral("Run"))) << rowText(0).toStdString();

    tap(list()->titleButton());
    ASSERT_EQ(list()->mode(), GoalListScreen::Mode::StateChooser);
    // The first Escape leaves the chooser for the goals; the second leaves the list for the main
    // screen.
    press(Qt::Key_Escape);
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->mode(), GoalListScreen::Mode::Goals);
    press(Qt::Key_Escape);
    EXPECT_FALSE(list());
    EXPECT_EQ(app->mainNav()->topViewController(), main);
}

TEST_F(GoalScreens, ImageButtonsHaveNamesForScreenReaders) {
    launch();
    openList();
    tap(list()->addButton());
    ASSERT_TRUE(editor());
    // Each case pairs a control with the accessible name it must report; every description must
    // also be non-empty.
    struct Case {
        QWidget* control;
        const char* name;
    };
    for (const Case& c : {Case{list()->addButton(), "创建目标"}, Case{list()->cancelButton(), "返回"},
                          Case{editor()->confirmButton(), "保存"}, Case{editor()->cancelButton(), "取消"},
                          Case{editor()->timeButton(), "选择截止时间"}}) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_TRUE(face) << c.name;
        EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_FALSE(face->text(QAccessible::Description).isEmpty()) << c.name;
    }
}

// A person in a hurry, with the pointer as the X server delivers it: double
// clicks with the pause a person leaves (150 ms) on the goal editor's ✓ and ✕,
// which lie over the list's + and cancel image, and on the list's cancel
// image, which lies over the day's logo; with the screens sliding as in the
// program (Animated) or changing at once (AtOnce).
class HurriedGoals : public GoalScreens, public ::testing::WithParamInterface<bool> {
protected:
    // The wait after each double click; it is in the same units as the 150 pause between clicks.
    static constexpr int kSettle = 600;

    // Animation is switched off again so the next test does not inherit this parameter's setting.
    ~HurriedGoals() override { toolkit::Animation::setEnabled(false); }

    // The first call turns animation on or off from the parameter, shows the window and waits
    // until it is exposed. Only then is the system pointer built, so the earlier widget-level taps
    // run before any of this.
    testsupport::SystemPointer& pointer() {
        if (!pointer_) {
            toolkit::Animation::setEnabled(GetParam());
            window()->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
            pointer_.emplace(window());
        }
        return *pointer_;
    }

    std::optional<testsupport::SystemPointer> pointer_;
};

TEST_P(HurriedGoals, ADoubleClickOnConfirmSavesOnceAndOpensNothing) {
    launch();
    openList();
    tap(list()->addButton());
    pickDeadline(kJune1At2330);
    typeGoal(QStringLiteral("跑完十公里"));
    // If the second click landed on the list's "+", a new editor would be open and a second goal
    // might be saved.
    pointer().doubleClick(editor()->confirmButton(), 150);
    pointer().wait(kSettle);
    ASSERT_TRUE(list());
    // The message is built only on failure, when editor() is non-null, so its title can be read
    // there.
    EXPECT_FALSE(editor()) << "the second click opened " << editor()->titleLabel()->text().toStdString();
    ASSERT_EQ(model::EventStore::instance().goals(GoalState::Open).size(), 1u);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 1);
}

TEST_P(HurriedGoals, ADoubleClickOnCancelLeavesTheEditorOnly) {
    launch();
    openList();
    tap(list()->addButton());
    ASSERT_TRUE(editor());
    pointer().doubleClick(editor()->cancelButton(), 150);
    pointer().wait(kSettle);
    // The second click falls where the list's cancel image lies; reaching it would leave the main
    // screen on top and list() null.
    ASSERT_TRUE(list()) << "the second click went back to the day";
    EXPECT_FALSE(editor());
}

TEST_P(HurriedGoals, ADoubleClickOnTheListsCancelGoesBackToTheDayOnly) {
    launch();
    openList();
    pointer().wait(kSettle);
    // The side menu from which the list was chosen is as it was left.
    const bool menuShown = !main->sideMenu()->isHidden();
    pointer().doubleClick(list()->cancelButton(), 150);
    pointer().wait(kSettle);
    EXPECT_EQ(app->mainNav()->topViewController(), main);
    EXPECT_EQ(!main->sideMenu()->isHidden(), menuShown) << "the second click reached the logo";
}

TEST_P(HurriedGoals, ADoubleClickOnPlusOpensOneUntouchedEditor) {
    launch();
    openList();
    pointer().wait(kSettle);
    pointer().doubleClick(list()->addButton(), 150);
    pointer().wait(kSettle);
    ASSERT_TRUE(editor());
    // A second click reaching the editor's ✓ would raise the missing-deadline notice, so any
    // notice at all counts as a failure.
    EXPECT_TRUE(notice().isEmpty()) << "the second click reached the editor's ✓: " << notice().toStdString();
}

// The bool parameter names the runs: true as Animated, false as AtOnce.
INSTANTIATE_TEST_SUITE_P(Pointer, HurriedGoals, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Animated" : "AtOnce"; });

}  // namespace
}  // namespace tolvane::goals
