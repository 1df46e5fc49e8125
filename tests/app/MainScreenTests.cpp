/*
 * Checks the main screen of a launched app through its widgets: the day list of half-hour slots,
 * the view menu with its week, month and day choosers, the side menu, the tabs, the event card and
 * the removal alert. Records are written before launch through EventRecorder or straight into the
 * shared EventStore, and the tests then read back what the cells, pickers and titles show. Taps
 * and long presses are synthesised on widget centres, and row() scrolls a row into view before
 * taking its cell, since only rows in view have cells. Some tests save window grabs into
 * TOLVANE_TEST_OUTPUT.
 */
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/LogoButton.h"
#include "app/MainScreen.h"
#include "app/PeriodTitle.h"
#include "app/SideMenuButton.h"
#include "app/SlotCell.h"
#include "model/Calendar.h"
#include "model/ChartFile.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "platform/Preferences.h"
#include "recording/DayChooser.h"
#include "recording/EventCard.h"
#include "recording/EventEditor.h"
#include "support/RightClick.h"
#include "support/TestHome.h"
#include "support/WheelGestures.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Alert.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/LongPress.h"
#include "toolkit/NavigationController.h"
#include "toolkit/PickerView.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace tolvane::app {
namespace {

namespace cal = model::calendar;
using toolkit::IndexPath;

// Presses and lets go without moving, as a finger taps.
void tap(QWidget* widget, QPoint at = {}) {
    ASSERT_TRUE(widget);
    // A null point means the centre, so the point (0, 0) cannot be tapped through this helper.
    if (at.isNull()) at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void longPress(QWidget* widget) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    // Holds past the LongPress minimum with a 150 ms margin so the press is taken as long.
    QTest::qWait(toolkit::LongPress::kMinimumPressMs + 150);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

class MainScreenTest : public ::testing::Test {
protected:
    // The store is a process-wide singleton; its connection is closed before and after each test
    // so that none carries over between tests.
    MainScreenTest() { model::EventStore::instance().closeConnection(); }
    ~MainScreenTest() override { model::EventStore::instance().closeConnection(); }

    // Records FROM–TO (boundary indexes) of today.
    void record(int from, int to, const std::string& name, const std::string& category) {
        const model::Moment today = cal::now();
        model::EventRecorder::EventDraft draft;
        draft.day = cal::dateOf(today);
        // Boundaries, not slots: from 4 to 7 covers slots 4, 5 and 6, that is 9:00 - 10:30.
        draft.from = model::SlotEdge(from);
        draft.to = model::SlotEdge(to);
        draft.name = name;
        draft.category = model::Category::fromStored(category);
        // Records through the recorder with the standard preferences and the current time; the
        // helper asserts that the draft was saved.
        ASSERT_TRUE(model::EventRecorder::recordEvent(model::EventStore::instance(), platform::Preferences::standard(),
                                                      draft, cal::now())
                        .saved());
    }

    void launch() {
        delegate = std::make_unique<AppDelegate>();
        ASSERT_TRUE(delegate->didFinishLaunching());
        screen = static_cast<MainScreen*>(delegate->mainNav()->topViewController());
    }

    toolkit::TableView* dayList() const { return screen->tableView(); }

    // The row's cell, scrolled into view first.
    SlotCell* row(int index) {
        // Puts the row's top 100 pixels below the top of the list, clamped at 0, so that the row
        // has a cell in view.
        dayList()->setContentOffset(std::max(0, dayList()->rectForRow({0, index}).top() - 100));
        return qobject_cast<SlotCell*>(dayList()->cellForRow({0, index}));
    }

    testsupport::TestHome home;
    std::unique_ptr<AppDelegate> delegate;
    MainScreen* screen = nullptr;
};

TEST_F(MainScreenTest, ADayWithoutRecordsShows34FreeSlots) {
    launch();
    // 7:00 to 24:00 is 17 hours, 34 half-hour slots.
    ASSERT_EQ(dayList()->numberOfRowsInSection(0), 34);
    SlotCell* first = row(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->timeLabel()->text(), "7:00 - 7:30");
    EXPECT_TRUE(first->addEventButton()->isVisibleTo(first));
    EXPECT_FALSE(first->nameLabel()->isVisibleTo(first));
    EXPECT_EQ(first->categoryBadge()->text(), "暂无状态");
    EXPECT_EQ(first->badgeColor(), toolkit::rgb(0xAAAAAA));
    SlotCell* last = row(33);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->timeLabel()->text(), "23:30 - 24:00");
}

TEST_F(MainScreenTest, RecordedSlotsShowTheirNameAndCategoryColour) {
    record(4, 7, "读书", "休息放松");
    record(8, 10, "开会", "强迫工作");
    launch();
    for (int slot : {4, 5, 6}) {
        SlotCell* cell = row(slot);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel()->text(), "读书");
        EXPECT_TRUE(cell->nameLabel()->isVisibleTo(cell));
        EXPECT_FALSE(cell->addEventButton()->isVisibleTo(cell));
        EXPECT_EQ(cell->categoryBadge()->text(), "休息放松");
        // All three slots of the one record show the same name and category colour.
        EXPECT_EQ(cell->badgeColor(), toolkit::rgb(0x91D164));
    }
    EXPECT_EQ(row(8)->badgeColor(), toolkit::rgb(0xFFBF42));
    EXPECT_EQ(row(9)->nameLabel()->text(), "开会");
    // A reused row that now shows a free slot loses the name and turns grey.
    SlotCell* free = row(30);
    EXPECT_EQ(free->categoryBadge()->text(), "暂无状态");
    EXPECT_FALSE(free->nameLabel()->isVisibleTo(free));

    dayList()->setContentOffset(0);
    std::filesystem::create_directories(TOLVANE_TEST_OUTPUT);
    // Scrolls back to the top and saves a grab of the window into the test output directory.
    delegate->window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/main-screen.png"));
}

TEST_F(MainScreenTest, OfTwoRecordsWithOneStartTheStoresLastShows) {
    const auto freeSlots = model::slots::freeSlots(cal::now());
    auto& store = model::EventStore::instance();
    for (const char* name : {"先", "后"}) {
        model::Event r;
        // Both events share the range of the day's third slot and differ only by id and name; the
        // one inserted last is expected on row 2.
        r.start = freeSlots[2].start;
        r.end = freeSlots[2].end;
        r.id = name;
        r.name = name;
        r.category = model::Category::Kind::Productive;
        store.insertEvent(r);
    }
    launch();
    EXPECT_EQ(row(2)->nameLabel()->text(), "后");
}

TEST_F(MainScreenTest, PressesOnRowsOpenTheEditorOrTheCard) {
    record(4, 5, "读书", "高效工作");
    launch();
    // The add button of a free slot opens the editor on that slot.
    tap(row(3)->addEventButton());
    auto* editor = dynamic_cast<recording::EventEditor*>(screen->presentedViewController());
    ASSERT_TRUE(editor);
    // A free slot is a new event, opened on its range.
    EXPECT_FALSE(editor->editsRecordedEvent());
    EXPECT_EQ(editor->titleLabel()->text(), "新建事项");
    ASSERT_TRUE(editor->editedEvent);
    model::Event range;  // a free slot hands over only its range
    range.start = screen->dayRows()[3].start;
    range.end = screen->dayRows()[3].end;
    // The editor holds just the slot's start and end, and nothing else is set.
    EXPECT_EQ(*editor->editedEvent, range);
    editor->cancel();
    // Lets the dismissal finish before checking that nothing is presented.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->presentedViewController());

    // A long press on a recorded slot shows its card.
    longPress(row(4)->nameLabel());
    recording::EventCard* card = recording::EventCard::shared();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->shownEvent().name, "读书");
    // The card shows over the screen without presenting a controller.
    EXPECT_FALSE(screen->presentedViewController());

    // The header's add button opens an empty editor.
    card->hide();
    tap(screen->addButton());
    editor = dynamic_cast<recording::EventEditor*>(screen->presentedViewController());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->editsRecordedEvent());
    // The header's editor starts without any event.
    EXPECT_FALSE(editor->editedEvent);
}

TEST_F(MainScreenTest, TheViewMenuAlwaysHasThreeRows) {
    launch();
    tap(screen->periodTitle());
    ASSERT_TRUE(screen->viewMenuTable()->isVisible());
    EXPECT_FALSE(dayList()->isVisible());
    ASSERT_EQ(screen->viewMenuTable()->numberOfRowsInSection(0), 3);
    const char* titles[] = {"按周显示", "按月显示", "设定日期"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(screen->viewMenuTable()->cellForRow({0, i})->text(), titles[i]);
    tap(screen->periodTitle());
    // A second tap on the title closes the menu and brings the day list back with all its rows.
    EXPECT_FALSE(screen->viewMenuTable()->isVisible());
    EXPECT_TRUE(dayList()->isVisible());
    EXPECT_EQ(dayList()->numberOfRowsInSection(0), 34);
}

TEST_F(MainScreenTest, DoneWithoutMovingThePickerKeepsThePreviousPeriod) {
    launch();
    const model::Moment before = screen->periodDate();
    const QString title = screen->periodTitle()->upperText();
    QSignalSpy chosen(screen, &MainScreen::periodChosen);
    tap(screen->periodTitle());
    tap(screen->viewMenuTable()->cellForRow({0, 0}));
    ASSERT_TRUE(screen->periodSheet());
    const int year = static_cast<int>(cal::dateOf(cal::now()).year());
    // Every week with a day in this year, and the wheels on the week running now.
    ASSERT_EQ(screen->periodPicker()->numberOfRowsInComponent(1), static_cast<int>(cal::weeksOfYear(year).size()));
    EXPECT_EQ(screen->periodPicker()->titleForRow(screen->periodPicker()->selectedRow(0), 0), QString::number(year));
    EXPECT_EQ(screen->periodPicker()->titleForRow(screen->periodPicker()->selectedRow(1), 1),
              QString::fromStdString(cal::weekName(cal::mondayOf(cal::dateOf(cal::now())))));
    // The first button in the sheet's container is the one that closes it with the current choice.
    tap(screen->periodSheet()->container()->findChild<toolkit::Button*>());
    EXPECT_EQ(screen->periodDate(), before);
    EXPECT_EQ(screen->periodTitle()->upperText(), title);
    // Closing without moving still reports the week period once.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<PeriodKind>(), PeriodKind::Week);
}

// Earlier years can be chosen: the week wheel then offers that year's weeks,
// on the same row as far as the year has one, and the title names the year.
TEST_F(MainScreenTest, AWeekOfAnEarlierYear) {
    launch();
    tap(screen->periodTitle());
    tap(screen->viewMenuTable()->cellForRow({0, 0}));
    toolkit::PickerView* picker = screen->periodPicker();
    ASSERT_TRUE(picker);
    const int year = static_cast<int>(cal::dateOf(cal::now()).year());
    const int row = picker->selectedRow(1);
    ASSERT_TRUE(testsupport::dragWheelTo(picker, 0, QString::number(year - 3)));
    const auto weeks = cal::weeksOfYear(year - 3);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), static_cast<int>(weeks.size()));
    // The week row is kept, capped at the last week of the earlier year: from row 52, a year of 52
    // weeks (rows 0 to 51) gives row 51.
    const int kept = std::min(row, static_cast<int>(weeks.size()) - 1);
    EXPECT_EQ(picker->selectedRow(1), kept);
    // The title gives the week as its row plus one.
    EXPECT_EQ(screen->periodTitle()->upperText(), QStringLiteral("%1年第%2周").arg(year - 3).arg(kept + 1));
    tap(screen->periodSheet()->container()->findChild<toolkit::Button*>());
    EXPECT_EQ(cal::mondayOf(cal::dateOf(screen->periodDate())), weeks[static_cast<std::size_t>(kept)]);
}

TEST_F(MainScreenTest, ChoosingAMonthSetsThePeriodAndTheTitle) {
    launch();
    tap(screen->periodTitle());
    tap(screen->viewMenuTable()->cellForRow({0, 1}));
    toolkit::PickerView* picker = screen->periodPicker();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->numberOfRowsInComponent(1), 12);
    // Row 4 is the fifth month, so the title ends in "-05" and the period is monthOfYear(4, year).
    EXPECT_EQ(picker->titleForRow(4, 1), "五月");
    ASSERT_TRUE(testsupport::dragWheelTo(picker, 1, "五月"));
    EXPECT_EQ(picker->selectedRow(1), 4);
    EXPECT_EQ(screen->periodTitle()->upperText(),
              QString::fromStdString(cal::formatMoment(cal::now(), "yyyy")) + "-05");
    EXPECT_EQ(screen->periodDate(), *cal::monthOfYear(4, static_cast<int>(cal::dateOf(cal::now()).year())));
}

TEST_F(MainScreenTest, TheDayChooserShowsTheChosenDay) {
    record(0, 1, "今天的事", "高效工作");
    launch();
    tap(screen->periodTitle());
    tap(screen->viewMenuTable()->cellForRow({0, 2}));
    recording::DayChooser* chooser = screen->dayChooser();
    ASSERT_TRUE(chooser && chooser->isVisible());
    // "确定" at once takes today.
    tap(chooser->findChild<toolkit::Button*>());
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(dayList()->isVisible());
    EXPECT_EQ(screen->periodTitle()->upperText(),
              QString::fromStdString(cal::formatMoment(cal::now(), cal::kIsoDatePattern)));
    EXPECT_TRUE(screen->periodTitle()->lowerText().startsWith("今天,"));
    EXPECT_EQ(row(0)->nameLabel()->text(), "今天的事");
}

TEST_F(MainScreenTest, TheSideMenuReportsEntriesAndClosesFromItsDimmedArea) {
    launch();
    QSignalSpy chosen(screen, &MainScreen::sideMenuChosen);
    tap(screen->logoButton());
    ASSERT_TRUE(screen->sideMenu()->isVisible());
    tap(screen->sideMenu()->entry(SideMenu::Entry::About));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<SideMenu::Entry>(), SideMenu::Entry::About);
    // "关于我们" opened its page over the screen; back from it the menu is still open.
    ASSERT_EQ(delegate->mainNav()->depth(), 2u);
    delegate->mainNav()->popViewController(false);
    EXPECT_TRUE(screen->sideMenu()->isVisible());
    std::filesystem::create_directories(TOLVANE_TEST_OUTPUT);
    delegate->window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/side-menu.png"));
    // (160, 400) falls in the menu's dimmed area, and a tap there closes the menu.
    tap(screen->sideMenu(), QPoint(160, 400));
    EXPECT_FALSE(screen->sideMenu()->isVisible());
    EXPECT_TRUE(dayList()->isVisible());
}

TEST_F(MainScreenTest, ALongNameShowsItsStartAndEndsInAnEllipsis) {
    const std::string name = "Reading the long chapter on concurrency 并发编程的很长的一章 again";
    record(0, 1, name, "高效工作");
    launch();
    QLabel* shown = row(0)->nameLabel();
    EXPECT_TRUE(shown->text().endsWith(QStringLiteral("…"))) << shown->text().toStdString();
    EXPECT_TRUE(shown->text().startsWith(QStringLiteral("Read"))) << shown->text().toStdString();
    // The shown text, elided, still fits the label's width, while the accessible name keeps the
    // full text.
    EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());
    EXPECT_EQ(shown->accessibleName().toStdString(), name);
}

TEST_F(MainScreenTest, TheDisplayModeDecidesTheDayListHeight) {
    struct Case {
        toolkit::Display::Mode mode;
        int window, list;
    };
    for (const Case& c :
         {Case{toolkit::Display::Mode::Tall, 568, 459}, Case{toolkit::Display::Mode::Short, 480, 371}}) {
        toolkit::Display::setMode(c.mode);
        launch();
        EXPECT_EQ(delegate->window()->height(), c.window);
        EXPECT_EQ(dayList()->height(), c.list);
        delegate.reset();
    }
    // The display mode is global, so it is set back to Tall for the tests that follow.
    toolkit::Display::setMode(toolkit::Display::Mode::Tall);
}

TEST_F(MainScreenTest, TheTabsMoveTheirIndicator) {
    launch();
    const auto tabs = screen->tabBar()->findChildren<toolkit::Button*>();
    ASSERT_EQ(tabs.size(), 2);
    tap(tabs[1]);
    EXPECT_EQ(screen->tabIndicator()->x(), 160);
    tap(tabs[0]);
    EXPECT_EQ(screen->tabIndicator()->x(), 0);
}

TEST_F(MainScreenTest, OpeningByALinkChangesNothing) {
    launch();
    const auto rows = screen->dayRows();
    // The link is accepted, yet the top screen and the day's rows stay as they were.
    EXPECT_TRUE(delegate->openURL(QUrl(QStringLiteral("tolvane://anything"))));
    EXPECT_EQ(delegate->mainNav()->topViewController(), screen);
    EXPECT_EQ(screen->dayRows(), rows);
}

TEST_F(MainScreenTest, TheTimeMenuShowsTodayOnTwoLines) {
    launch();
    const std::string today = cal::formatMoment(cal::now(), cal::kIsoDatePattern);
    EXPECT_EQ(screen->periodTitle()->upperText().toStdString(), today);
    EXPECT_EQ(screen->periodTitle()->lowerText().toStdString(), cal::relativeDayText(today));
    screen->periodTitle()->setLayout(PeriodTitle::Layout::OneLine);
    // One line leaves the lower label with an empty geometry; two lines lay both out again.
    EXPECT_EQ(screen->periodTitle()->lowerLabel()->geometry(), QRect());
    screen->periodTitle()->setLayout(PeriodTitle::Layout::TwoLines);
    EXPECT_EQ(screen->periodTitle()->upperLabel()->geometry(), QRect(0, 4, 80, 18));
    EXPECT_EQ(screen->periodTitle()->lowerLabel()->text().toStdString(), cal::relativeDayText(today));
}

TEST_F(MainScreenTest, ARightClickOnARecordedRowAsksAndRemovesTheHalfHourChosen) {
    record(4, 6, "读书", "高效工作");
    launch();
    const auto shownAlerts = [this] {
        std::vector<toolkit::Alert*> shown;
        for (auto* alert : delegate->window()->findChildren<toolkit::Alert*>())
            if (alert->isVisible()) shown.push_back(alert);
        return shown;
    };
    // Row 10 is free, so a right-click there brings up no alert.
    testsupport::rightClick(row(10)->categoryBadge());  // a free slot has nothing to remove
    EXPECT_TRUE(shownAlerts().empty());

    // Of an event of two slots: the whole event, or the half hour under the pointer.
    testsupport::rightClick(row(4)->nameLabel());
    auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "删除该事项?");
    EXPECT_EQ(alerts[0]->buttonTitles(), QStringList({"取消", "删除整个事项", "只删这半小时"}));
    // Boundaries 4 to 6 make the event 9:00 - 10:00, and the right-click on row 4 chose its first
    // half hour.
    EXPECT_EQ(alerts[0]->message(), "读书\n整个事项: 9:00 - 10:00\n这半小时: 9:00 - 9:30");
    delegate->window()->grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/main-screen-remove.png"));
    // Button 0 cancels, so the slot is still recorded.
    alerts[0]->clickButton(0);
    EXPECT_FALSE(screen->dayRows()[4].isFree());

    // A right-click on the row's time label targets the same row.
    testsupport::rightClick(row(4)->timeLabel());
    alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // Button 2 removes only the half hour under the pointer, leaving 9:30 - 10:00 as the one
    // stored event.
    alerts[0]->clickButton(2);
    EXPECT_TRUE(screen->dayRows()[4].isFree());
    EXPECT_FALSE(screen->dayRows()[5].isFree());
    EXPECT_EQ(row(4)->categoryBadge()->text(), "暂无状态");
    EXPECT_EQ(model::EventStore::instance().allEvents().size(), 1u);
    // One recorded slot out of 34 is 100 / 34, about 2.94 percent.
    EXPECT_EQ(model::ChartFile::readShares()[0], "2.94");  // one slot of 34 left
}

}  // namespace
}  // namespace tolvane::app
