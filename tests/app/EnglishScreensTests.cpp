// Every screen of the window in English: a person walks them all, and no
// label, button, title, wheel, toast or alert shows a Han character.
#include <QContextMenuEvent>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LogoButton.h"
#include "app/MainScreen.h"
#include "app/PeriodTitle.h"
#include "app/SideMenu.h"
#include "app/SideMenuButton.h"
#include "app/SlotCell.h"
#include "app/Translators.h"
#include "chart/ChartScreen.h"
#include "goals/GoalEditor.h"
#include "goals/GoalListScreen.h"
#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/EventStore.h"
#include "overview/PeriodGridScreen.h"
#include "recording/DayChooser.h"
#include "recording/EventCard.h"
#include "recording/EventEditor.h"
#include "recording/PopMenu.h"
#include "recording/PopMenuView.h"
#include "recording/SlotTimePicker.h"
#include "settings/SettingsScreen.h"
#include "support/CategoryMenu.h"
#include "support/HanTexts.h"
#include "support/Records.h"
#include "support/TestHome.h"
#include "support/Typing.h"
#include "support/WheelGestures.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Alert.h"
#include "toolkit/Button.h"
#include "toolkit/LongPress.h"
#include "toolkit/NavigationController.h"
#include "toolkit/PickerView.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace tolvane::app {
namespace {

namespace cal = model::calendar;

// Walks every screen of the window in English and fails on any Han text still showing. Each test
// starts from the fixture: a fresh test home, a closed store connection, the English translators,
// two recorded events today and a launched delegate whose top screen is the main screen. The tests
// drive it the way a person would, through `tap`, the fixture's helpers and the testsupport
// gestures. At each stop `expectEnglish` lets pending events run, reports every visible Han text
// as its own failure, and may save a picture. The last test checks without a window that
// installing and removing translators switches both the window's texts and the core's category
// names.
void tap(QWidget* widget, QPoint at = {}) {
    ASSERT_TRUE(widget);
    if (at.isNull()) at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// The members are built in declaration order: `home` before `delegate`, so the delegate launches
// inside the test home. They are destroyed in reverse, so `home` outlives the delegate.
class EnglishScreens : public ::testing::Test {
protected:
    // Closing the connection first means the records written below and the delegate's launch use a
    // connection opened under this test's home.
    EnglishScreens() {
        model::EventStore::instance().closeConnection();
        EXPECT_TRUE(translators::install(platform::Language::English));
        // The 高效工作 event is the one the first test long-presses at row 0, finds to span two slots,
        // and expects to show as "Productive work".
        testsupport::recordSlots(cal::now(), 0, 2, "Reading", "高效工作");
        testsupport::recordSlots(cal::now(), 4, 5, "Walk", "休息放松");
        delegate.didFinishLaunching();
        // Assumes launch leaves the main screen on top of the main navigation controller; the cast
        // does not check it.
        screen = static_cast<MainScreen*>(delegate.mainNav()->topViewController());
        // With no pause, the grids load promptly; the view-menu test still waits up to five
        // seconds for loading to end.
        screen->periodGrid()->setChartPause(std::chrono::milliseconds(0));
    }
    // Runs before the members are destroyed, so the connection closes while the test home still
    // exists. Removing the translators keeps the next test from starting in English.
    ~EnglishScreens() override {
        model::EventStore::instance().closeConnection();
        translators::remove();
    }

    // What the person sees now, by the name of the place they are at; `picture`
    // names a PNG of it for people to look at.
    void expectEnglish(const char* where, const char* picture = nullptr) {
        // Lets pending shows, layouts and repaints finish, so the scan sees what is really on
        // screen.
        QCoreApplication::processEvents();
        // Adds one failure per text and keeps going, so a single run lists every untranslated text
        // on the screen.
        for (const std::string& text : testsupport::visibleHanTexts()) ADD_FAILURE() << where << ": " << text;
        if (picture) testsupport::savePicture(delegate.window(), QString::fromUtf8(picture));
    }

    // Scrolls until the row's top sits 100 px below the list's top, clamped at zero, so its cell
    // exists. For example, a row at y 60 gives max(0, -40) = 0. The result is null if the cell is
    // not a SlotCell.
    SlotCell* row(int index) {
        toolkit::TableView* list = screen->tableView();
        list->setContentOffset(std::max(0, list->rectForRow({0, index}).top() - 100));
        return qobject_cast<SlotCell*>(list->cellForRow({0, index}));
    }

    // Null when nothing is presented or the presented screen is not an editor; the store test uses
    // this to check that the editor closed after saving.
    recording::EventEditor* editor() const {
        return dynamic_cast<recording::EventEditor*>(screen->presentedViewController());
    }

    // Alerts that were closed may still be children of the window, so only a visible one counts.
    toolkit::Alert* shownAlert() const {
        for (auto* alert : delegate.window()->findChildren<toolkit::Alert*>())
            if (alert->isVisible()) return alert;
        return nullptr;
    }

    // An ASSERT here returns only from this helper; the calling test carries on.
    void openViewMenuRow(int index) {
        tap(screen->periodTitle());
        ASSERT_TRUE(screen->viewMenuTable()->isVisible());
        tap(screen->viewMenuTable()->cellForRow({0, index}));
    }

    // The tab bar is expected to hold exactly two buttons: 0 is the day list and 1 is the chart.
    void chooseTab(int index) {
        const auto tabs = screen->tabBar()->findChildren<toolkit::Button*>();
        ASSERT_EQ(tabs.size(), 2);
        tap(tabs[index]);
    }

    testsupport::TestHome home;
    AppDelegate delegate;
    MainScreen* screen = nullptr;
};

TEST_F(EnglishScreens, TheDayListTheEditorAndTheCard) {
    // Building row 0 and then resetting the offset leaves the list at its very top for the
    // picture.
    row(0);
    screen->tableView()->setContentOffset(0);
    expectEnglish("day list", "english-main-screen.png");

    tap(row(3)->addEventButton());
    ASSERT_TRUE(editor());
    expectEnglish("editor", "english-editor.png");

    // The start's wheels, then a start after the end shown (9:00), which is refused.
    tap(editor()->formTable()->cellForRow({0, 0}));
    recording::SlotTimePicker* picker = editor()->fromPicker();
    ASSERT_TRUE(picker && picker->isVisible());
    expectEnglish("editor's start wheels");
    ASSERT_TRUE(testsupport::dragWheelTo(picker->findChild<toolkit::PickerView*>(), 0, QStringLiteral("10")));
    // The picker's button confirms the wheels' time, which here starts after the shown end.
    tap(picker->findChild<toolkit::Button*>());
    ASSERT_TRUE(shownAlert());
    expectEnglish("refused start alert");
    shownAlert()->clickButton(0);

    // The category menu, then a name and a save.
    tap(editor()->formTable()->cellForRow({0, 3}));
    ASSERT_TRUE(delegate.window()->findChild<recording::PopMenuView*>());
    expectEnglish("category menu", "english-category-menu.png");
    // The menu is closed and its removal processed before chooseCategory opens it again.
    recording::PopMenu::dismissMenu();
    QCoreApplication::processEvents();
    // The longest category's name shows whole, inside its row, before the row's arrow.
    testsupport::chooseCategory(delegate.window(), editor(), QStringLiteral("Productive work"));
    QLabel* category = editor()->categoryLabel();
    EXPECT_EQ(category->text(), "Productive work");
    // The text's drawn width must fit the label, and the label must lie inside its row, so the
    // name is neither cut off nor pushed past the arrow.
    EXPECT_LE(category->fontMetrics().horizontalAdvance(category->text()), category->width());
    EXPECT_TRUE(category->parentWidget()->rect().contains(category->geometry()));
    // `grab().save` writes into the directory, so it is created first.
    std::filesystem::create_directories(TOLVANE_TEST_OUTPUT);
    delegate.window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/english-editor-category.png"));
    testsupport::chooseCategory(delegate.window(), editor(), QStringLiteral("Enjoyment"));
    expectEnglish("editor with a category");
    // Saving without a name is refused with a notice.
    tap(editor()->confirmButton());
    expectEnglish("editor's notice");
    editor()->cancel();
    QCoreApplication::processEvents();

    // A recorded slot's card, and the question before removing it.
    QTest::mousePress(row(0)->nameLabel(), Qt::LeftButton);
    // Holding 150 ms past the minimum makes the press count as a long press rather than a tap.
    QTest::qWait(toolkit::LongPress::kMinimumPressMs + 150);
    QTest::mouseRelease(row(0)->nameLabel(), Qt::LeftButton);
    ASSERT_TRUE(recording::EventCard::shared()->isVisible());
    expectEnglish("event card", "english-card.png");
    // Its "Edit" asks which part of the two-slot event; the editor on the whole
    // event shows the stored category's name whole.
    tap(recording::EventCard::shared()->button(recording::EventCard::kEditTag));
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->buttonTitles(), QStringList({"Cancel", "Whole event", "This half hour only"}));
    expectEnglish("which part to edit", "english-edit-which.png");
    // Button 1 is "Whole event" in the titles checked above.
    shownAlert()->clickButton(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor());
    QLabel* stored = editor()->categoryLabel();
    EXPECT_EQ(stored->text(), "Productive work");
    EXPECT_LE(stored->fontMetrics().horizontalAdvance(stored->text()), stored->width());
    EXPECT_TRUE(stored->parentWidget()->rect().contains(stored->geometry()));
    expectEnglish("editor on a recorded event", "english-editor-recorded.png");
    editor()->cancel();
    QCoreApplication::processEvents();
    // A right-click style context menu on row 4's name brings up the removal question.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), row(4)->nameLabel()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(row(4)->nameLabel(), &menu);
    ASSERT_TRUE(shownAlert());
    expectEnglish("removal question", "english-removal.png");
    shownAlert()->clickButton(0);
}

TEST_F(EnglishScreens, TheSideMenuAndTheScreensItOpens) {
    tap(screen->logoButton());
    ASSERT_TRUE(screen->sideMenu()->isVisible());
    expectEnglish("side menu", "english-side-menu.png");

    tap(screen->sideMenu()->entry(SideMenu::Entry::Goals));
    auto* goals = dynamic_cast<goals::GoalListScreen*>(delegate.mainNav()->topViewController());
    ASSERT_TRUE(goals);
    expectEnglish("goal list", "english-goals.png");
    // The first tap opens the chooser and the second closes it before the add button is tapped.
    tap(goals->titleButton());
    expectEnglish("goal list's chooser");
    tap(goals->titleButton());
    tap(goals->addButton());
    ASSERT_TRUE(goals->editor());
    expectEnglish("goal editor", "english-goal-editor.png");
    tap(goals->editor()->timeButton());
    expectEnglish("goal editor's deadline wheels", "english-goal-deadline.png");
    tap(goals->editor()->sheetDoneButton());
    // The new goal is still empty, so confirming is refused with a notice.
    tap(goals->editor()->confirmButton());
    expectEnglish("goal editor's notice");
    tap(goals->editor()->cancelButton());
    tap(goals->cancelButton());
    // Cancelling the editor and then the list leaves the main screen on top again.
    ASSERT_EQ(delegate.mainNav()->topViewController(), screen);

    tap(screen->sideMenu()->entry(SideMenu::Entry::Settings));
    auto* settings = dynamic_cast<settings::SettingsScreen*>(delegate.mainNav()->topViewController());
    ASSERT_TRUE(settings);
    expectEnglish("settings", "english-settings.png");
    tap(settings->tableView()->cellForRow({0, static_cast<int>(settings::SettingsScreen::Row::Help)}));
    expectEnglish("help");
    // The first pop leaves help and the second leaves more apps; the third pop below leaves
    // settings, back to the main screen.
    delegate.mainNav()->popViewController(false);
    settings->openMoreApps();
    expectEnglish("more apps", "english-more-apps.png");
    delegate.mainNav()->popViewController(false);
    delegate.mainNav()->popViewController(false);

    tap(screen->sideMenu()->entry(SideMenu::Entry::About));
    expectEnglish("about", "english-about.png");
    delegate.mainNav()->popViewController(false);
}

TEST_F(EnglishScreens, TheViewMenuTheGridsTheDayChooserAndTheChart) {
    tap(screen->periodTitle());
    expectEnglish("view menu", "english-view-menu.png");
    tap(screen->periodTitle());

    // View menu rows 0 and 1 open the week and month period sheets in turn.
    for (int menuRow : {0, 1}) {
        openViewMenuRow(menuRow);
        ASSERT_TRUE(screen->periodSheet());
        expectEnglish(menuRow == 0 ? "week wheels" : "month wheels");
        // The first button in the sheet's container confirms the period, which starts the grid
        // loading.
        tap(screen->periodSheet()->container()->findChild<toolkit::Button*>());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->periodGrid()->isLoading(); }, 5000));
        expectEnglish(menuRow == 0 ? "week grid" : "month grid");
        testsupport::savePicture(
            delegate.window(), menuRow == 0 ? QStringLiteral("english-week.png") : QStringLiteral("english-month.png"));
    }

    // Row 2 opens the day chooser instead of a period sheet.
    openViewMenuRow(2);
    ASSERT_TRUE(screen->dayChooser() && screen->dayChooser()->isVisible());
    expectEnglish("day chooser", "english-day-chooser.png");
    tap(screen->dayChooser()->findChild<toolkit::Button*>());
    expectEnglish("chosen day");

    chooseTab(1);
    ASSERT_TRUE(screen->chart()->view()->isVisible());
    expectEnglish("chart", "english-chart.png");
}

// What is stored does not change with the language: an English category is
// stored as the Chinese program stores it, and the untouched description, whose
// English prompt is only a prompt, is stored empty.
TEST_F(EnglishScreens, TheStoreKeepsItsOwnTextsWhateverTheLanguage) {
    // The editor is opened on an empty row well after the two recorded events.
    tap(row(10)->addEventButton());
    ASSERT_TRUE(editor());
    tap(editor()->nameField());
    testsupport::typeText(editor()->nameField(), QStringLiteral("Lunch"));
    testsupport::chooseCategory(delegate.window(), editor(), QStringLiteral("Enjoyment"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor());
    bool found = false;
    for (const model::Event& event : model::EventStore::instance().allEvents()) {
        if (event.name != "Lunch") continue;
        found = true;
        // The category was chosen by its English name but is stored under its Chinese one.
        EXPECT_EQ(event.category.storedName(), "尽情娱乐");
        EXPECT_EQ(event.description, "");
    }
    EXPECT_TRUE(found);
    // Reading back, the stored name is shown translated again.
    EXPECT_EQ(row(10)->categoryBadge()->text(), "Enjoyment");
}

// Chinese loads nothing: every text, the window's and the core's, is its source.
TEST(Translators, EnglishTranslatesBothHalvesAndChineseNeither) {
    struct Case {
        platform::Language language;
        const char* windowText;
        const char* category;
    };
    // English comes again after Chinese, so a switch back must take effect as well as a first
    // install.
    for (const Case& c : {Case{platform::Language::English, "OK", "Productive work"},
                          Case{platform::Language::Chinese, "确定", "高效工作"},
                          Case{platform::Language::English, "OK", "Productive work"}}) {
        SCOPED_TRACE(platform::languageCode(c.language));
        EXPECT_TRUE(translators::install(c.language));
        // The window's texts are looked up in the "tolvane::ui::Screen" context with the Chinese
        // source as the key.
        EXPECT_EQ(QCoreApplication::translate("tolvane::ui::Screen", "确定"), QString::fromUtf8(c.windowText));
        // The core's texts go through the hook the window installs.
        EXPECT_EQ(model::categoryNames::shown(model::Category::Kind::Productive), c.category);
    }
    translators::remove();
    // After removal, both halves give back their Chinese source texts.
    EXPECT_EQ(QCoreApplication::translate("tolvane::ui::Screen", "确定"), QStringLiteral("确定"));
    EXPECT_EQ(model::categoryNames::shown(model::Category::Kind::Productive), "高效工作");
}

}  // namespace
}  // namespace tolvane::app
