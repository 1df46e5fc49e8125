// The main screen hosting the week and month grid and the chart, driven as a
// person would: the view menu, the wheels, "完成", taps on the grid, the tabs.
#include <QSignalSpy>
#include <QTest>
#include <chrono>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "app/PeriodTitle.h"
#include "app/SlotCell.h"
#include "chart/ChartScreen.h"
#include "chart/PieView.h"
#include "model/Calendar.h"
#include "model/ChartFile.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "overview/GridRowCell.h"
#include "overview/PeriodGridScreen.h"
#include "platform/Preferences.h"
#include "recording/DayChooser.h"
#include "recording/EventEditor.h"
#include "recording/PopMenuItem.h"
#include "recording/PopMenuView.h"
#include "support/CategoryMenu.h"
#include "support/ProgramRun.h"
#include "support/Records.h"
#include "support/TestHome.h"
#include "support/Typing.h"
#include "support/WheelGestures.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Button.h"
#include "toolkit/NavigationController.h"
#include "toolkit/PickerView.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"
#include "ui/GenericViewController.h"

namespace tolvane::app {
namespace {

namespace cal = model::calendar;
using namespace std::chrono_literals;
using overview::GridRowCell;
using recording::EventEditor;
using toolkit::rgb;

void tap(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// A day of this year's month `month` (1-12).
model::Moment dayOfThisYear(int month, int day) {
    const std::string year = cal::formatMoment(cal::now(), "yyyy");
    char text[16];
    std::snprintf(text, sizeof text, "%s-%02d-%02d", year.c_str(), month, day);
    return *cal::parseMoment(text, cal::kIsoDatePattern);
}

using testsupport::recordSlots;

class PeriodHosting : public ::testing::Test {
protected:
    PeriodHosting() {
        model::EventStore::instance().closeConnection();
        delegate.didFinishLaunching();
        screen = static_cast<MainScreen*>(delegate.mainNav()->topViewController());
        grid()->setChartPause(0ms);
    }
    ~PeriodHosting() override { model::EventStore::instance().closeConnection(); }

    overview::PeriodGridScreen* grid() const { return screen->periodGrid(); }
    toolkit::TableView* gridTable() const { return grid()->tableView(); }
    EventEditor* editor() const { return dynamic_cast<EventEditor*>(screen->presentedViewController()); }
    void waitForGrid() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !grid()->isLoading(); }, 5000));
    }

    // The view menu, then a week (row 0) or a month (row 1) on the wheel, then "完成".
    void choosePeriod(int menuRow, const QString& title) {
        tap(screen->periodTitle());
        tap(screen->viewMenuTable()->cellForRow({0, menuRow}));
        ASSERT_TRUE(screen->periodPicker());
        ASSERT_TRUE(testsupport::dragWheelTo(screen->periodPicker(), 1, title));
        tap(screen->periodSheet()->container()->findChild<toolkit::Button*>());
    }

    GridRowCell* gridRow(int index) {
        gridTable()->setContentOffset(std::max(0, gridTable()->rectForRow({0, index}).top() - 100));
        return qobject_cast<GridRowCell*>(gridTable()->cellForRow({0, index}));
    }

    // Turns the grid sideways until the day's column is in view, as a finger would.
    void showColumn(int column) {
        const int x = GridRowCell::kSlotColumnWidth + GridRowCell::kDayColumnWidth * column;
        grid()->scrollView()->setContentOffset(QPoint(std::max(0, x - 120), 0));
    }

    void chooseCategory(const QString& category) { testsupport::chooseCategory(delegate.window(), editor(), category); }

    void saveWindow(const char* name) {
        if (screen->showsPeriodGrid()) {
            // The grid from its first day and first slot, with its header.
            grid()->scrollView()->setContentOffset(QPoint(0, 0));
            gridTable()->setContentOffset(0);
        }
        QCoreApplication::processEvents();
        testsupport::savePicture(delegate.window(), QString::fromUtf8(name));
    }

    void chooseTab(MainScreen::Tab tab) {
        const auto tabs = screen->tabBar()->findChildren<toolkit::Button*>();
        ASSERT_EQ(tabs.size(), 2);
        tap(tabs[tab == MainScreen::Tab::Record ? 0 : 1]);
    }

    testsupport::TestHome home;
    AppDelegate delegate;
    MainScreen* screen = nullptr;
};

TEST_F(PeriodHosting, AMonthFromTheWheelThenATapOnAFreeCellRecordsThere) {
    recordSlots(dayOfThisYear(5, 5), 2, 5, "读书", "休息放松");
    choosePeriod(1, QStringLiteral("五月"));
    // At once: the day list gives way, the grid is hidden under the busy indicator.
    EXPECT_TRUE(screen->showsPeriodGrid());
    EXPECT_FALSE(screen->tableView()->isVisible());
    EXPECT_TRUE(grid()->view()->isVisible());
    waitForGrid();
    EXPECT_TRUE(gridTable()->isVisible());
    EXPECT_EQ(grid()->scrollView()->contentSize().width(), 2695);
    ASSERT_EQ(gridTable()->numberOfRowsInSection(0), 34);
    EXPECT_EQ(gridRow(0)->columnCount(), 31);
    showColumn(4);
    for (int slot = 2; slot <= 4; ++slot) {
        EXPECT_EQ(gridRow(slot)->columnLabel(4)->text(), "读书") << slot;
        EXPECT_EQ(gridRow(slot)->columnColor(4), rgb(0x91D164)) << slot;
    }
    EXPECT_EQ(gridRow(5)->columnColor(4), QColor(Qt::transparent));
    saveWindow("grid-month.png");

    // 12:00 on the 20th of May is free: its button opens the editor on that slot.
    showColumn(19);
    GridRowCell* noon = gridRow(10);
    ASSERT_FALSE(noon->addButton(19)->visibleRegion().isEmpty());
    tap(noon->addButton(19));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "新建事项");
    EXPECT_EQ(editor()->fromLabel()->text(), "12:00");
    EXPECT_EQ(editor()->toLabel()->text(), "12:30");
    tap(editor()->nameField());
    testsupport::typeText(editor()->nameField(), QStringLiteral("午间散步"));
    chooseCategory(QStringLiteral("高效工作"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor());
    waitForGrid();

    // The same month again, with the new slot, and the chart file holds the month.
    EXPECT_EQ(gridRow(0)->columnCount(), 31);
    showColumn(19);
    EXPECT_EQ(gridRow(10)->columnLabel(19)->text(), "午间散步");
    EXPECT_EQ(gridRow(10)->columnColor(19), rgb(0xFEFE56));
    EXPECT_EQ(gridRow(3)->columnLabel(4)->text(), "读书");
    const auto shares = model::ChartFile::readShares();
    EXPECT_EQ(shares[0], "0.09");  // 1 of 31 × 34
    EXPECT_EQ(shares[2], "0.28");  // 3 of 1054
    EXPECT_EQ(screen->dayRows().size(), 34u);

    chooseTab(MainScreen::Tab::Chart);
    ASSERT_TRUE(screen->chart()->view()->isVisible());
    ASSERT_EQ(screen->chart()->legend().size(), 5u);
    EXPECT_EQ(screen->chart()->legend()[0].share->text(), "0.09 %");
    saveWindow("chart-month.png");
    chooseTab(MainScreen::Tab::Record);
    EXPECT_FALSE(screen->chart()->view()->isVisible());
    EXPECT_TRUE(grid()->view()->isVisible());
}

TEST_F(PeriodHosting, AWeekShowsSevenDaysAndItsChart) {
    // The wheel's second week starts on 8 January; the grid shows Monday to Sunday around it.
    // The wheel's second week; the grid shows Monday to Sunday.
    const model::Date week = cal::weeksOfYear(static_cast<int>(cal::dateOf(cal::now()).year()))[1];
    const model::Moment monday = cal::noonOf(week);
    recordSlots(monday, 0, 12, "早课", "高效工作");
    recordSlots(cal::addDays(monday, 2), 20, 28, "游戏", "尽情娱乐");
    recordSlots(cal::addDays(monday, 6), 6, 10, "打扫", "强迫工作");
    choosePeriod(0, QString::fromStdString(cal::weekName(week)));
    EXPECT_EQ(screen->periodTitle()->upperText(), "第2周");
    waitForGrid();
    EXPECT_EQ(grid()->scrollView()->contentSize().width(), 655);
    EXPECT_EQ(grid()->days().front(), cal::daySpan(monday));
    EXPECT_EQ(gridRow(0)->columnCount(), 7);
    EXPECT_EQ(gridRow(0)->columnLabel(0)->text(), "早课");
    EXPECT_EQ(gridRow(22)->columnColor(2), rgb(0x06B1EB));
    showColumn(6);
    EXPECT_EQ(gridRow(7)->columnLabel(6)->text(), "打扫");
    saveWindow("grid-week.png");
    chooseTab(MainScreen::Tab::Chart);
    EXPECT_EQ(screen->chart()->legend()[0].share->text(), "5.04 %");  // 12 of 238
    EXPECT_EQ(screen->chart()->legend()[3].share->text(), "3.36 %");  // 8 of 238
    saveWindow("chart-week.png");
}

TEST_F(PeriodHosting, TheChartOfADayIsTheDaysShares) {
    const model::Moment today = cal::now();
    recordSlots(today, 0, 17, "工作", "高效工作");
    recordSlots(today, 17, 21, "午睡", "休息放松");
    recordSlots(today, 21, 24, "刷手机", "无效工作");
    screen->notifyWillAppear(false);
    chooseTab(MainScreen::Tab::Chart);
    ASSERT_EQ(screen->chart()->legend().size(), 5u);
    EXPECT_EQ(screen->chart()->legend()[0].share->text(), "50.00 %");
    EXPECT_EQ(screen->chart()->legend()[2].share->text(), "11.76 %");
    EXPECT_EQ(screen->chart()->pieView()->slices().size(), 5u);
    saveWindow("chart-day.png");
    // The chart lies over the day list until "记录".
    EXPECT_TRUE(screen->tableView()->isVisible());
    chooseTab(MainScreen::Tab::Record);
    EXPECT_FALSE(screen->chart()->view()->isVisible());
}

// The chart data file is shared: the day list writes it at once, the grid
// only after its pause, the command line whenever it runs. The chart shows
// the figures of what the window has on screen, as the window loaded them:
// while a load is under way it shows none, and a week on screen charts that
// week, whatever wrote the file last. The grid's pause lasts an hour here: it
// ends only because the chart asks for the figures, never by the clock.
TEST_F(PeriodHosting, AfterASaveInTheGridTheChartIsTheWeeksWhateverWroteTheFile) {
    grid()->setChartPause(std::chrono::hours(1));
    // A week of this year that is not today's.
    const auto weeks = cal::weeksOfYear(static_cast<int>(cal::dateOf(cal::now()).year()));
    const bool todayInSecond = cal::mondayOf(cal::dateOf(cal::now())) == weeks[1];
    const model::Date week = weeks[todayInSecond ? 3 : 1];
    const model::Moment monday = cal::noonOf(week), sunday = cal::addDays(monday, 6);
    recordSlots(monday, 0, 12, "早课", "高效工作");  // 12 of the week's 238 slots
    recordSlots(cal::now(), 0, 34, "今天全天", "高效工作");
    screen->notifyWillAppear(false);  // today's list: the file holds today's 100 %
    ASSERT_EQ(model::ChartFile::readShares()[0], "100.00");

    choosePeriod(0, QString::fromStdString(cal::weekName(week)));
    ASSERT_TRUE(grid()->isLoading());
    chooseTab(MainScreen::Tab::Chart);
    EXPECT_TRUE(screen->chart()->isCounting());
    EXPECT_TRUE(screen->chart()->legend().empty()) << "no figures of the day under the week's title";
    saveWindow("chart-counting.png");
    waitForGrid();
    ASSERT_EQ(screen->chart()->legend().size(), 5u);
    EXPECT_EQ(screen->chart()->legend()[0].share->text(), "5.04 %");
    chooseTab(MainScreen::Tab::Record);

    // Sunday's 第34枚, a name, a category, ✓, as a person does it.
    showColumn(6);
    tap(gridRow(33)->addButton(6));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->titleLabel()->text(), "新建事项");
    tap(editor()->nameField());
    testsupport::typeText(editor()->nameField(), QStringLiteral("夜读"));
    chooseCategory(QStringLiteral("尽情娱乐"));
    tap(editor()->confirmButton());
    QCoreApplication::processEvents();
    ASSERT_FALSE(editor());
    ASSERT_TRUE(grid()->isLoading()) << "back on the grid, its week loads again";

    // Meanwhile the command line shows Sunday, which rewrites the chart data file with that day.
    const std::string sundayText = cal::formatMoment(sunday, cal::kIsoDatePattern);
    ASSERT_EQ(testsupport::runProgram({"day", sundayText}, home.root()).status, 0);
    ASSERT_EQ(model::ChartFile::readShares()[3], "2.94");  // 1 of 34
    chooseTab(MainScreen::Tab::Chart);
    EXPECT_TRUE(screen->chart()->legend().empty());
    waitForGrid();
    ASSERT_EQ(screen->chart()->legend().size(), 5u);
    EXPECT_EQ(screen->chart()->legend()[0].share->text(), "5.04 %");
    EXPECT_EQ(screen->chart()->legend()[3].share->text(), "0.42 %");  // 1 of 238

    // And once the week is on screen, a later rewrite by the command line changes nothing the window shows.
    ASSERT_EQ(testsupport::runProgram({"day", sundayText}, home.root()).status, 0);
    chooseTab(MainScreen::Tab::Record);
    chooseTab(MainScreen::Tab::Chart);
    EXPECT_EQ(screen->chart()->legend()[3].share->text(), "0.42 %");
    saveWindow("chart-week-after-save.png");
}

TEST_F(PeriodHosting, ChoosingADayTakesTheGridAwayAndItsLoadWithIt) {
    grid()->setChartPause(300ms);
    recordSlots(dayOfThisYear(1, 10), 0, 34, "一整天", "高效工作");
    choosePeriod(1, QStringLiteral("一月"));
    EXPECT_TRUE(grid()->isLoading());
    tap(screen->periodTitle());
    tap(screen->viewMenuTable()->cellForRow({0, 2}));
    tap(screen->dayChooser()->findChild<toolkit::Button*>());  // today
    EXPECT_FALSE(screen->showsPeriodGrid());
    EXPECT_FALSE(grid()->view()->isVisible());
    EXPECT_TRUE(screen->tableView()->isVisible());
    QTest::qWait(500);
    // January's load never came back with its rows or its figures.
    EXPECT_EQ(model::ChartFile::readShares()[0], "0.00");
    EXPECT_FALSE(grid()->view()->isVisible());
}

TEST_F(PeriodHosting, TheViewMenuTakesThePlaceOfTheGridWhileItIsOpen) {
    choosePeriod(1, QStringLiteral("三月"));
    waitForGrid();
    tap(screen->periodTitle());
    EXPECT_TRUE(screen->viewMenuTable()->isVisible());
    EXPECT_FALSE(grid()->view()->isVisible());
    EXPECT_FALSE(screen->tableView()->isVisible());
    tap(screen->periodTitle());
    EXPECT_TRUE(grid()->view()->isVisible());
    EXPECT_FALSE(screen->tableView()->isVisible());
}

// Returning to the main screen loads what it shows, never today behind another day's title.
class Appearance : public PeriodHosting {
protected:
    // Chooses a day a year back on the day chooser's wheels.
    model::Moment chooseDayAYearBack() {
        tap(screen->periodTitle());
        tap(screen->viewMenuTable()->cellForRow({0, 2}));
        recording::DayChooser* chooser = screen->dayChooser();
        auto* wheels = chooser->findChild<toolkit::PickerView*>();
        const int lastYear = std::stoi(cal::formatMoment(cal::now(), "yyyy")) - 1;
        EXPECT_TRUE(testsupport::dragWheelTo(wheels, 0, QStringLiteral("%1年").arg(lastYear)));
        tap(chooser->findChild<toolkit::Button*>());
        return screen->shownDay();
    }

    // Pushes a screen on the navigation stack (as the goal list or the settings are) and comes back.
    void visitAnotherScreen() {
        delegate.mainNav()->pushViewController(new ui::GenericViewController, false);
        delegate.mainNav()->popViewController(false);
        QCoreApplication::processEvents();
    }

    // The first slot's add button in the day list, a name, a category, ✓.
    void recordInTheFirstSlot(const QString& name) {
        toolkit::TableView* list = screen->tableView();
        list->setContentOffset(0);
        auto* first = qobject_cast<SlotCell*>(list->cellForRow({0, 0}));
        ASSERT_TRUE(first);
        tap(first->addEventButton());
        ASSERT_TRUE(editor());
        EXPECT_EQ(editor()->fromLabel()->text(), "7:00");
        tap(editor()->nameField());
        testsupport::typeText(editor()->nameField(), name);
        chooseCategory(QStringLiteral("强迫工作"));
        tap(editor()->confirmButton());
        QCoreApplication::processEvents();
        ASSERT_FALSE(editor());
    }

    std::string slotName(std::size_t slot) const {
        const auto& rows = screen->dayRows();
        return slot < rows.size() && rows[slot].event ? rows[slot].event->name : std::string();
    }
};

TEST_F(Appearance, SavingForAChosenDayShowsThatDayWithTheNewEvent) {
    recordSlots(cal::now(), 0, 1, "今天的事", "高效工作");
    const model::Moment chosen = chooseDayAYearBack();
    const QString chosenText = QString::fromStdString(cal::formatMoment(chosen, cal::kIsoDatePattern));
    ASSERT_NE(chosenText, QString::fromStdString(cal::formatMoment(cal::now(), cal::kIsoDatePattern)));
    EXPECT_EQ(screen->periodTitle()->upperText(), chosenText);
    recordInTheFirstSlot(QStringLiteral("去年的事"));

    EXPECT_EQ(screen->periodTitle()->upperText(), chosenText);
    EXPECT_EQ(screen->dayRows().front().start, model::slots::edgeInstant(model::SlotEdge(0), model::calendar::dateOf(chosen)));
    EXPECT_EQ(slotName(0), "去年的事");
    EXPECT_EQ(model::ChartFile::readShares()[4], "2.94");  // the chosen day's 1 of 34, not today's

    visitAnotherScreen();
    EXPECT_EQ(screen->periodTitle()->upperText(), chosenText);
    EXPECT_EQ(slotName(0), "去年的事");
    EXPECT_EQ(model::ChartFile::readShares()[0], "0.00");
    EXPECT_EQ(model::ChartFile::readShares()[4], "2.94");

    // The chart, chosen meanwhile, shows the chosen day too.
    chooseTab(MainScreen::Tab::Chart);
    visitAnotherScreen();
    EXPECT_EQ(screen->chart()->legend()[4].share->text(), "2.94 %");

    // Choosing today with the chart's tab chosen: the chart of today comes back over the list.
    tap(screen->periodTitle());
    EXPECT_FALSE(screen->chart()->view()->isVisible());
    tap(screen->viewMenuTable()->cellForRow({0, 2}));
    auto* wheels = screen->dayChooser()->findChild<toolkit::PickerView*>();
    ASSERT_TRUE(testsupport::dragWheelTo(wheels, 0, QString::fromStdString(cal::formatMoment(cal::now(), "yyyy年"))));
    tap(screen->dayChooser()->findChild<toolkit::Button*>());
    EXPECT_EQ(screen->tab(), MainScreen::Tab::Chart);
    EXPECT_TRUE(screen->chart()->view()->isVisible());
    EXPECT_EQ(screen->chart()->legend()[4].share->text(), "0.00 %");
    EXPECT_EQ(screen->chart()->legend()[0].share->text(), "2.94 %");
}

TEST_F(Appearance, ComingBackToTheGridLoadsItsPeriodAgain) {
    recordSlots(cal::now(), 0, 34, "今天全天", "高效工作");
    recordSlots(dayOfThisYear(2, 3), 0, 2, "二月", "尽情娱乐");
    choosePeriod(1, QStringLiteral("二月"));
    waitForGrid();
    QSignalSpy loaded(grid(), &overview::PeriodGridScreen::loaded);
    const auto rowsBefore = screen->dayRows();
    const QString title = screen->periodTitle()->upperText();

    // Recorded elsewhere meanwhile (as another screen might), then back.
    recordSlots(dayOfThisYear(2, 4), 0, 1, "补记", "休息放松");
    visitAnotherScreen();
    EXPECT_TRUE(grid()->isLoading());
    waitForGrid();
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(screen->periodTitle()->upperText(), title);
    EXPECT_EQ(grid()->rows()[0][3].event->name, "补记");
    // The chart file holds February's figures, not today's.
    std::vector<model::SlotRow> february;
    for (const auto& gridRow : grid()->rows()) february.insert(february.end(), gridRow.begin(), gridRow.end());
    EXPECT_EQ(model::ChartFile::readShares(), model::ChartFile::categoryShares(february));
    EXPECT_NE(model::ChartFile::readShares()[3], "0.00");
    EXPECT_EQ(screen->dayRows(), rowsBefore);

    // An editor opened from the grid and cancelled leaves it as it was, freshly loaded.
    showColumn(5);
    tap(gridRow(6)->addButton(5));
    ASSERT_TRUE(editor());
    editor()->cancel();
    QCoreApplication::processEvents();
    waitForGrid();
    EXPECT_EQ(loaded.count(), 2);
    EXPECT_EQ(gridRow(0)->columnLabel(3)->text(), "补记");
}

}  // namespace
}  // namespace tolvane::app
