/*
 * Drives the whole app from the keyboard through a fixture that launches a real AppDelegate,
 * activates its window and sends key presses to it, checking the editor, the day list, the tabs,
 * the overlays and the pushed screens afterwards. Each test calls launch() first, because
 * window(), screen and row() all read the delegate and screen it sets. Every press is followed by
 * processing queued events, so the app's reaction has finished before the next assertion. Results
 * are read back from the shared EventStore and from the visible cells. A last test checks the
 * names and descriptions screen readers get for controls that show no text.
 */
#include <QAccessible>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LogoButton.h"
#include "app/MainScreen.h"
#include "app/PeriodTitle.h"
#include "app/SideMenuButton.h"
#include "app/SlotCell.h"
#include "chart/ChartScreen.h"
#include "model/Calendar.h"
#include "model/EventStore.h"
#include "recording/DayChooser.h"
#include "recording/EventCard.h"
#include "recording/EventEditor.h"
#include "recording/PopMenuView.h"
#include "support/CategoryMenu.h"
#include "support/Keys.h"
#include "support/Records.h"
#include "support/TestHome.h"
#include "support/Typing.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Alert.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/LongPress.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace tolvane::app {
namespace {

namespace cal = model::calendar;
using recording::EventEditor;
using testsupport::pressKey;

void tap(QWidget* widget) {
    // ASSERT_TRUE returns from this helper on a null widget, so no click is sent to it.
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Today at a clock time, "8:45".
model::Moment todayAt(const std::string& time) {
    // Joins today's date, formatted with the ISO date pattern, to the given clock time and parses
    // the pair with the matching pattern, so "8:45" gives today at 8:45.
    return cal::parseMoment(cal::formatMoment(cal::now(), cal::kIsoDatePattern) + " " + time, "yyyy-MM-dd H:mm")
        .value();
}

QString accessible(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // Returns an empty string when the widget has no accessible interface, so the description
    // check in the last test fails for it.
    return face ? face->text(text) : QString();
}

// A person at the keyboard in front of the running window.
class Keyboard : public ::testing::Test {
public:
    // The store is a process-wide singleton, so its connection is closed before and after each
    // test so that none carries over between tests.
    Keyboard() { model::EventStore::instance().closeConnection(); }
    ~Keyboard() override { model::EventStore::instance().closeConnection(); }

    void launch() {
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunching());
        // The top of the main navigation right after launch is taken to be the MainScreen.
        screen = static_cast<MainScreen*>(delegate->mainNav()->topViewController());
        // Activating the window makes it the target of the key presses that press() sends.
        testsupport::activate(window());
    }

    toolkit::Window* window() const { return delegate->window(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        pressKey(window(), key, modifiers);
        // Runs the events the key press queued, such as a dismissal or a focus change, before the
        // caller asserts.
        QCoreApplication::processEvents();
    }
    // Null when nothing, or something other than an EventEditor, is presented, which is how the
    // tests see that the editor closed.
    EventEditor* editor() const { return dynamic_cast<EventEditor*>(screen->presentedViewController()); }
    SlotCell* row(int index) const {
        toolkit::TableView* list = screen->tableView();
        // Scrolls so the row's top sits 100 pixels below the top of the list, clamped at 0 for the
        // first rows, so that cellForRow has a cell in view to return.
        list->setContentOffset(std::max(0, list->rectForRow({0, index}).top() - 100));
        return qobject_cast<SlotCell*>(list->cellForRow({0, index}));
    }
    std::size_t stored() const { return model::EventStore::instance().allEvents().size(); }

    testsupport::TestHome home;
    std::unique_ptr<AppDelegate> delegate;
    MainScreen* screen = nullptr;
};

TEST_F(Keyboard, EscapeLeavesTheEditorAndWritesNothing) {
    launch();
    // Row 4 is the 9:00 - 9:30 slot, since rows start at 7:00 and each covers half an hour.
    tap(row(4)->addEventButton());
    ASSERT_TRUE(editor());
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    testsupport::chooseCategory(window(), editor(), QStringLiteral("高效工作"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(editor());
    EXPECT_EQ(stored(), 0u);
    // Escape discarded the typed name and the chosen category: the slot is still free.
    EXPECT_TRUE(row(4)->row().isFree());
    // A second Escape, on the day list, changes nothing either.
    press(Qt::Key_Escape);
    EXPECT_EQ(stored(), 0u);
    EXPECT_TRUE(screen->tableView()->isVisible());
}

TEST_F(Keyboard, ReturnSavesAsTheTickDoes) {
    launch();
    tap(row(4)->addEventButton());
    ASSERT_TRUE(editor());
    testsupport::chooseCategory(window(), editor(), QStringLiteral("休息放松"));
    // In the description Return starts a line and saves nothing.
    for (int field = 0; field < 7; ++field) press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor()->descriptionView());
    press(Qt::Key_Return);
    EXPECT_TRUE(editor());
    EXPECT_EQ(stored(), 0u);
    testsupport::typeText(editor()->nameField(), QStringLiteral("读书"));
    // With a name and a category the form is accepted, and Return saves it as the confirm button
    // does.
    press(Qt::Key_Return);
    EXPECT_FALSE(editor());
    ASSERT_EQ(stored(), 1u);
    const model::Event saved = model::EventStore::instance().allEvents().front();
    EXPECT_EQ(saved.name, "读书");
    // The Return pressed in the description was kept there as a line break.
    EXPECT_EQ(saved.description, "\n");
    EXPECT_EQ(row(4)->nameLabel()->text(), "读书");
    // Return again, on the day list, records nothing more.
    press(Qt::Key_Return);
    EXPECT_EQ(stored(), 1u);
}

TEST_F(Keyboard, ReturnOnARefusedFormLeavesItOpen) {
    launch();
    tap(row(4)->addEventButton());
    // The form lacks both a name and a category, so neither Return closes it.
    press(Qt::Key_Return);  // no name, no category
    press(Qt::Key_Return);
    EXPECT_TRUE(editor());
    EXPECT_EQ(stored(), 0u);
}

TEST_F(Keyboard, ControlNOpensTheEditorOnTheNextFreeSlot) {
    // Boundaries 0 to 4 fill 7:00 - 9:00, so the slot running at 8:45 is taken and the next free
    // one starts at 9:00.
    testsupport::recordSlots(cal::now(), 0, 4, "早餐", "休息放松");
    launch();
    screen->setClock([] { return todayAt("8:45"); });
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "新建事项");
    EXPECT_EQ(editor()->fromLabel()->text(), "9:00");
    EXPECT_EQ(editor()->toLabel()->text(), "9:30");
    // Not through the editor: the same one stays, alone.
    EventEditor* first = editor();
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(editor(), first);
    EXPECT_FALSE(first->presentedViewController());
    press(Qt::Key_Escape);
    // On a past day the first free slot, whatever the clock says.
    press(Qt::Key_Left);
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(editor());
    // Yesterday has no records, so its first slot, 7:00, is offered.
    EXPECT_EQ(editor()->fromLabel()->text(), "7:00");
}

TEST_F(Keyboard, LeftAndRightStepThroughDaysButNeverPastToday) {
    const model::Moment today = cal::now();
    testsupport::recordSlots(cal::addDays(today, -1), 2, 3, "昨天的事", "高效工作");
    launch();
    const QString title = screen->periodTitle()->upperText();
    // Right on today stays on today: the day and the title are unchanged.
    press(Qt::Key_Right);
    EXPECT_EQ(cal::startOfDay(screen->shownDay()), cal::startOfDay(today));
    EXPECT_EQ(screen->periodTitle()->upperText(), title);
    press(Qt::Key_Left);
    EXPECT_EQ(cal::startOfDay(screen->shownDay()), cal::startOfDay(cal::addDays(today, -1)));
    // Yesterday's record on boundaries 2 to 3 fills row 2.
    EXPECT_EQ(row(2)->nameLabel()->text(), "昨天的事");
    EXPECT_NE(screen->periodTitle()->upperText(), title);
    press(Qt::Key_Right);
    EXPECT_EQ(cal::startOfDay(screen->shownDay()), cal::startOfDay(today));
    EXPECT_EQ(screen->periodTitle()->upperText(), title);
    // Back on today, row 2 shows today's free slot and not yesterday's record.
    EXPECT_TRUE(row(2)->row().isFree());
}

TEST_F(Keyboard, ControlOneAndTwoChooseTheTabs) {
    launch();
    press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(screen->tab(), MainScreen::Tab::Chart);
    EXPECT_TRUE(screen->chart()->view()->isVisible());
    // Ctrl+2 moves the indicator to the second tab's place at x 160, and Ctrl+1 brings it back to
    // 0.
    EXPECT_EQ(screen->tabIndicator()->x(), 160);
    press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(screen->tab(), MainScreen::Tab::Record);
    EXPECT_FALSE(screen->chart()->view()->isVisible());
    EXPECT_EQ(screen->tabIndicator()->x(), 0);
}

TEST_F(Keyboard, TabWalksTheEditorsFieldsInReadingOrder) {
    launch();
    tap(row(4)->addEventButton());
    ASSERT_TRUE(editor());
    const std::vector<QWidget*> order = {editor()->fromLabel(),       editor()->toLabel(),     editor()->nameField(),
                                         editor()->categoryLabel(),   editor()->peopleField(), editor()->placeField(),
                                         editor()->descriptionView(), editor()->fromLabel()};
    for (QWidget* expected : order) {
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // Backtab from fromLabel goes back to the description, the last field.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), editor()->descriptionView());
}

// Recording without the pointer: the end from its wheels, the category from
// its menu, both by arrows.
TEST_F(Keyboard, AnEventIsRecordedFromTheKeyboardAlone) {
    launch();
    // With no records the slot running at 8:45 is 8:30 - 9:00, so the editor opens on it.
    screen->setClock([] { return todayAt("8:45"); });
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(editor());
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor()->toLabel());
    press(Qt::Key_Down);  // opens the wheels, on the end the field shows: 9:00
    press(Qt::Key_Down);  // the hour: 10
    press(Qt::Key_Right);
    press(Qt::Key_Down);  // the half hour: 10:30
    press(Qt::Key_Return);
    // Down moved the hour from 9 to 10 and, after Right, Down moved the minutes to the half hour;
    // Return took 10:30.
    EXPECT_EQ(editor()->toLabel()->text(), "10:30");
    ASSERT_EQ(QApplication::focusWidget(), editor()->toLabel());
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor()->nameField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Reading"));
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor()->categoryLabel());
    press(Qt::Key_Space);
    // QPointer turns null if the menu is deleted on closing, which the check after Return allows
    // for.
    QPointer<recording::PopMenuView> menu = window()->findChild<recording::PopMenuView*>();
    ASSERT_TRUE(menu);
    press(Qt::Key_Down);  // the first row, 高效工作
    press(Qt::Key_Down);  // 尽情娱乐
    press(Qt::Key_Down);  // 休息放松
    press(Qt::Key_Up);    // back to 尽情娱乐
    press(Qt::Key_Return);
    // The menu is either gone or hidden once a row is chosen.
    EXPECT_TRUE(!menu || !menu->isVisible());
    EXPECT_EQ(editor()->categoryLabel()->text(), "尽情娱乐");
    EXPECT_EQ(QApplication::focusWidget(), editor()->categoryLabel());
    press(Qt::Key_Return);
    EXPECT_FALSE(editor());
    // From the slot running at 8:45 to 10:30: four slots.
    ASSERT_EQ(stored(), 4u);
    for (const model::Event& saved : model::EventStore::instance().allEvents()) {
        EXPECT_EQ(saved.name, "Reading");
        EXPECT_EQ(saved.category.storedName(), "尽情娱乐");
    }
    EXPECT_EQ(row(3)->nameLabel()->text(), "Reading");
    EXPECT_EQ(row(6)->nameLabel()->text(), "Reading");
    // The four slots are rows 3 to 6, 8:30 - 10:30; rows 2 and 7 on either side stay free.
    EXPECT_TRUE(row(2)->row().isFree());
    EXPECT_TRUE(row(7)->row().isFree());
}

TEST_F(Keyboard, ControlQClosesTheWindowAsClosingItDoes) {
    launch();
    tap(row(4)->addEventButton());
    // Even over the editor: the window closes, which is where quitting and saving the session start.
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window()->isVisible());
    // Closing the window with the editor up saves nothing.
    EXPECT_EQ(stored(), 0u);
}

// Every layer goes with Escape as with its ✕ or a tap beside it, the screen
// under it stays, and the day keys do nothing while it is up.
TEST_F(Keyboard, EscapeClosesEachKindOfOverlay) {
    // Each case opens one overlay and returns the widget that should be up afterwards.
    struct Case {
        const char* what;
        std::function<QWidget*(Keyboard&)> open;  // what is up afterwards
    };
    auto viewMenuRow = [](Keyboard& k, int index) {
        tap(k.screen->periodTitle());
        // The view menu rows are week (0), month (1) and set day (2).
        tap(k.screen->viewMenuTable()->cellForRow({0, index}));
    };
    const Case cases[] = {
        {"side menu",
         [](Keyboard& k) -> QWidget* {
             tap(k.screen->logoButton());
             return k.screen->sideMenu();
         }},
        {"view menu",
         [](Keyboard& k) -> QWidget* {
             tap(k.screen->periodTitle());
             return k.screen->viewMenuTable();
         }},
        {"period sheet",
         [&](Keyboard& k) -> QWidget* {
             viewMenuRow(k, 0);
             return k.screen->periodSheet();
         }},
        {"day chooser",
         [&](Keyboard& k) -> QWidget* {
             viewMenuRow(k, 2);
             return k.screen->dayChooser();
         }},
        {"event card",
         [](Keyboard& k) -> QWidget* {
             QWidget* name = k.row(0)->nameLabel();
             QTest::mousePress(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
             // Holds past the LongPress minimum, with a 150 ms margin, so the press counts as
             // long.
             QTest::qWait(toolkit::LongPress::kMinimumPressMs + 150);
             QTest::mouseRelease(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
             // The card is shared, so the case returns that one instance.
             return recording::EventCard::shared();
         }},
        {"removal alert",
         [](Keyboard& k) -> QWidget* {
             SlotCell* cell = k.row(0);
             QContextMenuEvent click(QContextMenuEvent::Mouse, cell->rect().center());
             QApplication::sendEvent(cell, &click);
             return k.window()->findChild<toolkit::Alert*>();
         }},
        {"category menu",
         [](Keyboard& k) -> QWidget* {
             tap(k.row(4)->addEventButton());
             // Row 3 of the form is the category, the fourth field in the tab order.
             tap(k.editor()->formTable()->cellForRow({0, 3}));
             return k.window()->findChild<recording::PopMenuView*>();
         }},
    };
    // One recorded slot on row 0 gives the event card and the removal alert a recorded row to open
    // on, and lets the count check that Escape removed nothing.
    testsupport::recordSlots(cal::now(), 0, 1, "早餐", "休息放松");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs on a freshly launched app; delegate.reset() at the end of the loop tears
        // it down.
        launch();
        QPointer<QWidget> up = c.open(*this);
        ASSERT_TRUE(up && up->isVisible());
        const model::Moment day = screen->shownDay();
        const QString title = screen->periodTitle()->upperText();
        // While an overlay is up Left must not step to the day before.
        press(Qt::Key_Left);
        EXPECT_EQ(screen->shownDay(), day);
        press(Qt::Key_Escape);
        EXPECT_TRUE(!up || !up->isVisible());
        // Nothing chosen: the title, the day and the record stay.
        EXPECT_EQ(screen->periodTitle()->upperText(), title);
        // Escape chose nothing, so the screen did not switch to a period view.
        EXPECT_FALSE(screen->showsPeriodGrid());
        EXPECT_EQ(stored(), 1u);
        delegate.reset();
    }
}

TEST_F(Keyboard, EscapeGoesBackFromEachPushedScreen) {
    launch();
    for (SideMenu::Entry entry : {SideMenu::Entry::Goals, SideMenu::Entry::Settings, SideMenu::Entry::About}) {
        SCOPED_TRACE(static_cast<int>(entry));
        // Coming back from a pushed screen leaves the side menu open, so it is tapped open only
        // when hidden.
        if (!screen->sideMenu()->isVisible()) tap(screen->logoButton());
        tap(screen->sideMenu()->entry(entry));
        ASSERT_EQ(delegate->mainNav()->depth(), 2u);
        press(Qt::Key_Escape);
        EXPECT_EQ(delegate->mainNav()->depth(), 1u);
        EXPECT_EQ(delegate->mainNav()->topViewController(), screen);
    }
}

// A hurried Escape while a screen still slides in is not taken half-way: the
// screen arrives whole, and the next Escape takes it back whole.
TEST_F(Keyboard, KeysDuringASlideWaitForItToRest) {
    launch();
    tap(screen->logoButton());
    // Animations are on only in this test and are turned off again before its checks.
    toolkit::Animation::setEnabled(true);
    tap(screen->sideMenu()->entry(SideMenu::Entry::Settings));
    press(Qt::Key_Escape);
    // 500 ms lets the slide finish; the Escape pressed during it has not taken the screen back.
    QTest::qWait(500);
    EXPECT_EQ(delegate->mainNav()->depth(), 2u);
    EXPECT_TRUE(delegate->mainNav()->topViewController()->view()->isVisible());
    press(Qt::Key_Escape);
    QTest::qWait(500);
    toolkit::Animation::setEnabled(false);
    EXPECT_EQ(delegate->mainNav()->depth(), 1u);
    EXPECT_TRUE(screen->view()->isVisible());
}

TEST_F(Keyboard, ControlsWithoutTextHaveNamesForScreenReaders) {
    testsupport::recordSlots(cal::now(), 0, 1, "读书", "高效工作");
    launch();
    EXPECT_EQ(accessible(row(4)->addEventButton(), QAccessible::Name), "添加事项 9:00 - 9:30");
    EXPECT_EQ(accessible(row(0), QAccessible::Name), "7:00 - 7:30, 读书, 高效工作");
    // A free row is named by its time and the no-status label; a recorded one by time, name and
    // category.
    EXPECT_EQ(accessible(row(1), QAccessible::Name), "7:30 - 8:00, 暂无状态");
    EXPECT_EQ(accessible(screen->logoButton(), QAccessible::Name), "菜单");
    EXPECT_EQ(accessible(screen->addButton(), QAccessible::Name), "新建事项");
    EXPECT_EQ(accessible(screen->periodTitle(), QAccessible::Name),
              screen->periodTitle()->upperText() + " " + screen->periodTitle()->lowerText());
    tap(row(4)->addEventButton());
    ASSERT_TRUE(editor());
    EXPECT_EQ(accessible(editor()->confirmButton(), QAccessible::Name), "保存");
    EXPECT_EQ(accessible(editor()->cancelButton(), QAccessible::Name), "取消");
    // Every control that shows no text must also have a non-empty description; a failure prints
    // the control's name.
    for (QWidget* control :
         {static_cast<QWidget*>(row(4)->addEventButton()), static_cast<QWidget*>(screen->logoButton()),
          static_cast<QWidget*>(screen->addButton()), editor()->confirmButton(), editor()->cancelButton()})
        EXPECT_FALSE(accessible(control, QAccessible::Description).isEmpty())
            << accessible(control, QAccessible::Name).toStdString();
}

}  // namespace
}  // namespace tolvane::app
