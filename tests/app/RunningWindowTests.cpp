/*
 * Drives the app's window through an AppDelegate to check a record that is running, with the clock
 * set through the TOLVANE_NOW environment variable and read by both the window and the command
 * line. The fixture opens the window, starts a record in a new event's editor, and reads slot
 * names and the running bar's text. Calling close() and then open() again checks that a running
 * record outlasts a relaunch, and command() runs the real program so its status output can be
 * compared with the window's. open() must come before any helper that reads screen or delegate,
 * and each pin() is followed by a wait for the window to notice the new time.
 */
#include <QCoreApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "app/RunningBar.h"
#include "app/SlotCell.h"
#include "model/EventStore.h"
#include "recording/EventCard.h"
#include "recording/EventEditor.h"
#include "support/CategoryMenu.h"
#include "support/EnvironmentScope.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"
#include "support/Typing.h"
#include "toolkit/Alert.h"
#include "toolkit/Button.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace tolvane::app {
namespace {

using recording::EventEditor;

// The ASSERT returns from tap only, not from the calling test. The click lands on the centre of
// the widget's own rect.
void tap(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// A person starting a record in the window and coming back to it, the clock
// pinned by the test (TOLVANE_NOW) for the window and the command line alike.
class RunningWindow : public ::testing::Test {
protected:
    // Closes the shared EventStore connection so that no connection from an earlier test carries
    // over, then sets the clock to 09:10 on the default day.
    RunningWindow() {
        model::EventStore::instance().closeConnection();
        pin("09:10");
    }
    // The delegate is destroyed first so that nothing in the window still holds the store when its
    // connection is closed.
    ~RunningWindow() override {
        delegate.reset();
        model::EventStore::instance().closeConnection();
    }

    // Builds an ISO time, so pin("10:10") gives "2026-05-04T10:10:00+08:00". The +08:00 offset
    // matches the Asia/Shanghai zone the fixture sets.
    void pin(const std::string& time, const std::string& day = "2026-05-04") {
        environment.set("TOLVANE_NOW", day + "T" + time + ":00+08:00");
    }

    void open() {
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunching());
        // The static_cast relies on the main screen being the top controller of the main
        // navigation right after launch.
        screen = static_cast<MainScreen*>(delegate->mainNav()->topViewController());
    }
    // screen points into the delegate's navigation, so it is cleared with the delegate. The
    // connection is closed so that the next open() reads the stored record again.
    void close() {
        delegate->window()->close();
        delegate.reset();
        screen = nullptr;
        model::EventStore::instance().closeConnection();
    }

    // Scrolls until the row's top sits 100 points below the top of the list, clamped at 0, before
    // asking for its cell. For example, row 4 gives max(0, top of row 4 − 100). The result is null
    // when there is no SlotCell for that row.
    SlotCell* row(int index) {
        toolkit::TableView* list = screen->tableView();
        list->setContentOffset(std::max(0, list->rectForRow({0, index}).top() - 100));
        return qobject_cast<SlotCell*>(list->cellForRow({0, index}));
    }
    // Gives an empty string both for a missing cell and for a hidden name label, so the tests
    // compare a free slot with "".
    QString nameIn(int slot) {
        SlotCell* cell = row(slot);
        return cell && cell->nameLabel()->isVisibleTo(cell) ? cell->nameLabel()->text() : QString();
    }
    // Null when nothing is presented or the presented controller is not an EventEditor, which is
    // how ASSERT_FALSE(editor()) checks that the editor was dismissed.
    EventEditor* editor() const { return dynamic_cast<EventEditor*>(screen->presentedViewController()); }
    RunningBar* bar() const { return screen->runningBar(); }

    // Starts a record from a new event's editor, as a person does.
    void startInEditor(const QString& name, const QString& category) {
        // A new event's running button must read "开始". After it is tapped, processEvents lets the
        // dismissal finish before the editor is checked to be gone.
        tap(screen->addButton());
        ASSERT_TRUE(editor());
        ASSERT_TRUE(editor()->runningButton());
        EXPECT_EQ(qobject_cast<toolkit::Button*>(editor()->runningButton())->text(), "开始");
        tap(editor()->nameField());
        testsupport::typeText(editor()->nameField(), name);
        testsupport::chooseCategory(delegate->window(), editor(), category);
        tap(editor()->runningButton());
        QCoreApplication::processEvents();
        ASSERT_FALSE(editor());
    }

    // Runs the program with a folder under the test home, so the window and the command line can
    // be checked against the same running record.
    testsupport::ProgramOutcome command(std::vector<std::string> words) {
        return testsupport::runProgram(std::move(words), home.root() / "command");
    }

    // The output folder is created first, because the PNG save needs the folder to exist.
    void save(const char* name) {
        std::filesystem::create_directories(TOLVANE_TEST_OUTPUT);
        delegate->window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/") + name);
    }

    // Members are built in declaration order, so the zone and environment exist before the
    // constructor body calls pin(), which uses environment. They are destroyed after the
    // destructor body has run.
    testsupport::ZoneScope zone{"Asia/Shanghai"};
    testsupport::EnvironmentScope environment{{"TOLVANE_LANG", "zh"}};
    testsupport::TestHome home;
    std::unique_ptr<AppDelegate> delegate;
    MainScreen* screen = nullptr;
};

// Slots are half hours from 7:00, so slot 4 is 9:00. A start at 9:10 fills slot 4 only. At 10:10
// it also fills 5 and 6 (9:30 and 10:00), and slot 7 (10:30) stays free until 10:30.
TEST_F(RunningWindow, StartedHereClosedAndReopenedAnHourLaterItsSlotsAreFilled) {
    open();
    EXPECT_FALSE(bar()->isVisible());
    startInEditor(QStringLiteral("读书"), QStringLiteral("高效工作"));
    EXPECT_TRUE(bar()->isVisible());
    // The clock has not moved since the start, so the elapsed time is zero.
    EXPECT_EQ(bar()->shownText(), "读书  0:00:00");
    EXPECT_EQ(bar()->geometry(), QRect(0, 0, 320, RunningBar::kHeight));
    EXPECT_EQ(nameIn(4), "读书");
    EXPECT_EQ(nameIn(5), "");
    save("running-started.png");
    close();

    // The clock moves one hour while the window is closed, so the reopened bar must count from the
    // stored start, 9:10.
    pin("10:10");
    open();
    EXPECT_EQ(bar()->shownText(), "读书  1:00:00");
    for (int slot : {4, 5, 6}) EXPECT_EQ(nameIn(slot), "读书") << slot;
    EXPECT_EQ(nameIn(7), "");
    save("running-an-hour-later.png");

    const auto status = command({"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "读书 (高效工作) running since 9:10, 1 h 0 min\n");

    // The next slot fills as it begins, without a reload by hand.
    pin("10:30");
    // qWaitFor polls for up to 5000 ms. The window must pick up the new clock without being
    // reopened: 10:30 − 9:10 gives 1:20:00.
    EXPECT_TRUE(QTest::qWaitFor([this] { return nameIn(7) == "读书"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return bar()->shownText() == "读书  1:20:00"; }, 5000));
}

// The clock moves to 9:40, so the record now spans slots 4 and 5 (9:00 to 10:00). It is then
// stopped from the editor at 9:50, before slot 6 at 10:00 begins.
TEST_F(RunningWindow, TheCardAndTheEditorOfItsEventOfferStop) {
    open();
    startInEditor(QStringLiteral("跑步"), QStringLiteral("休息放松"));
    pin("09:40");
    ASSERT_TRUE(QTest::qWaitFor([this] { return nameIn(5) == "跑步"; }, 5000));

    // The strip's tap shows the card of the slot filled last, with "停止" beside the usual two.
    tap(bar());
    recording::EventCard* card = recording::EventCard::shared();
    ASSERT_TRUE(card->isVisible());
    // The card tells the whole event: the two slots filled so far.
    EXPECT_EQ(card->shownEvent().start, screen->dayRows()[4].start);
    EXPECT_EQ(card->shownEvent().end, screen->dayRows()[5].end);
    // The loop keeps the last visible button tagged kStopTag.
    toolkit::Button* stop = nullptr;
    for (auto* button : card->findChildren<toolkit::Button*>())
        if (button->tag() == recording::EventCard::kStopTag && button->isVisible()) stop = button;
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text(), "停止");
    save("running-card.png");

    // "编辑" instead, on this half hour: the editor on its event offers "停止" too.
    for (auto* button : card->findChildren<toolkit::Button*>())
        if (button->tag() == recording::EventCard::kEditTag && button->isVisible()) tap(button);
    toolkit::Alert* which = nullptr;
    for (auto* alert : screen->view()->window()->findChildren<toolkit::Alert*>())
        if (alert->isVisible()) which = alert;
    ASSERT_TRUE(which) << "an event of two slots asks: the whole event or this half hour";
    // The third button of the alert. The editor must be presented after it is pressed.
    which->clickButton(2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor());
    ASSERT_TRUE(editor()->runningButton());
    EXPECT_EQ(qobject_cast<toolkit::Button*>(editor()->runningButton())->text(), "停止");
    // Stopping at 9:50 leaves slots 4 and 5 named and slot 6 free, and the bar hides.
    pin("09:50");
    tap(editor()->runningButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(command({"status"}).out, "nothing is running\n");
    EXPECT_EQ(nameIn(4), "跑步");
    EXPECT_EQ(nameIn(5), "跑步");
    EXPECT_EQ(nameIn(6), "");

    // A slot of no record that runs: the card has no "停止", the editor of a recorded event neither.
    pin("10:00");
    // The bar is hidden once nothing runs, so the card is opened directly on slot 4 instead of by
    // tapping the bar.
    screen->showEventCard(screen->dayRows()[4]);
    for (auto* button : recording::EventCard::shared()->findChildren<toolkit::Button*>())
        EXPECT_FALSE(button->tag() == recording::EventCard::kStopTag && button->isVisible());
}

// The command line starts the record at 9:00 while the clock reads 9:10, so the bar shows 0:10:00.
// Moving to 10:00 the next day passes 24 hours after the start, and the window reports that the
// record stopped itself at 9:00 that day.
TEST_F(RunningWindow, AStartFromTheCommandLineShowsAndADayLaterItSaysItStoppedItself) {
    open();
    const auto started = command({"start", "写作", "强迫工作", "--at", "9:00"});
    ASSERT_EQ(started.status, 0) << started.err;
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar()->isVisible(); }, 5000));
    EXPECT_EQ(bar()->shownText(), "写作  0:10:00");
    EXPECT_TRUE(QTest::qWaitFor([this] { return nameIn(4) == "写作"; }, 5000));

    pin("10:00", "2026-05-05");
    // Returns the first visible alert in the window, or null if there is none.
    const auto told = [this]() -> toolkit::Alert* {
        for (auto* alert : delegate->window()->findChildren<toolkit::Alert*>())
            if (alert->isVisible()) return alert;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return told() != nullptr; }, 5000));
    EXPECT_EQ(told()->message(), "「写作」开始后 24 小时没有停止, 已于 2026-05-05 9:00 自行停止");
    EXPECT_FALSE(bar()->isVisible());
    // Dismisses the alert with its first button.
    told()->clickButton(0);
    // Told once: the command line has nothing more to say of it.
    EXPECT_EQ(command({"status"}).out, "nothing is running\n");
}

}  // namespace
}  // namespace tolvane::app
