/*
 * Drives the period grid screen through its week and month layouts on a 320-point-wide view, and
 * checks what it builds: header titles and rules, row cells with their column widgets, colours and
 * accessible names, the slot rows handed over on a tap, and the chart file's shares. Each test
 * gets a fresh TestHome and screen from the fixture, writes its records first, then calls load(),
 * which sets the layout and waits for isLoading() to turn false. Cells are fetched through row(),
 * which scrolls first. Sideways moves are finger drags on the view. Tests that lengthen the chart
 * pause check what shows while a load runs, and that an overtaken or discarded load leaves no
 * trace.
 */
#include <QAccessible>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

#include <gtest/gtest.h>

#include "model/Slots.h"
#include "model/Calendar.h"
#include "model/ChartFile.h"
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "overview/GridLines.h"
#include "overview/MonthRowCell.h"
#include "overview/PeriodGridScreen.h"
#include "overview/WeekRowCell.h"
#include "platform/Preferences.h"
#include "support/Finger.h"
#include "support/Records.h"
#include "support/TestHome.h"
#include "support/WheelGestures.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"
#include "ui/BusyHUD.h"

namespace tolvane::overview {
namespace {

namespace cal = model::calendar;
using namespace std::chrono_literals;
using toolkit::rgb;

// Parses a day written in the ISO date pattern and dereferences the result, so every caller passes
// a well-formed day.
model::Moment dayOf(const char* iso) { return *cal::parseMoment(iso, cal::kIsoDatePattern); }

// Records one event from the edge from up to the edge to, so from 3 to 7 fills slots 3 to 6 of
// that day.
void record(const char* iso, int from, int to, const std::string& name, const std::string& category) {
    testsupport::recordSlots(dayOf(iso), from, to, name, category);
}

// Clicks straight on the widget's centre, past the view; tapColumn instead goes through a finger
// on the view, so it also needs the button to be on screen.
void tap(QWidget* widget) {
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

class PeriodGrid : public ::testing::Test {
protected:
    // The shared store's connection is closed on construction and again in the destructor, so no
    // test begins or ends with one held open.
    PeriodGrid() {
        model::EventStore::instance().closeConnection();
        // With no chart pause, a load ends as soon as its rows are ready; the loading tests below
        // set a pause of their own.
        screen.setChartPause(0ms);
        // The 320-point width is what the month tests subtract from the content width to reach the
        // far right.
        screen.view()->setGeometry(0, 0, 320, 459);
        screen.view()->show();
    }
    ~PeriodGrid() override { model::EventStore::instance().closeConnection(); }

    toolkit::TableView* table() { return screen.tableView(); }

    // Sets the layout, loads the period around the day, and blocks until that load has finished.
    void load(PeriodGridScreen::Layout layout, const char* iso) {
        screen.setLayout(layout);
        screen.load(dayOf(iso));
        waitForRows();
    }
    void waitForRows() {
        // Waits up to five seconds for the load to end and fails the test otherwise.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !screen.isLoading(); }, 5000));
    }

    // The row's cell, scrolled into view first.
    GridRowCell* row(int index) {
        // Puts the row 100 points below the top of the view, or at the top for the first rows,
        // before asking the table for its cell; the cast yields null if no GridRowCell comes back.
        table()->setContentOffset(std::max(0, table()->rectForRow({0, index}).top() - 100));
        return qobject_cast<GridRowCell*>(table()->cellForRow({0, index}));
    }

    // Turns the grid sideways with the finger until its content offset reaches
    // x (within a drag's step), one drag of at most 250 points at a time.
    void turnTo(int x) {
        // Each drag moves at most 250 points, and the loop stops once the offset is within 20 of
        // x; twenty drags without getting there fail the test.
        test_support::Finger finger(screen.view());
        for (int drags = 0; drags < 20; ++drags) {
            const int left = screen.scrollView()->contentOffset().x();
            const int step = std::clamp(x - left, -250, 250);
            if (std::abs(step) < 20) return;
            // The finger moves opposite to the wanted offset: to scroll right by 250 it drags from
            // x 285 to 35, starting near the edge it moves away from, so the whole stroke stays on
            // the 320-point view.
            finger.drag(QPoint(step > 0 ? 285 : 35, 200), QPoint(step > 0 ? 285 - step : 35 - step, 200));
        }
        FAIL() << "the grid did not turn to " << x;
    }

    // What a person sees in the row's column: the widget on top at its lower
    // right (the label; the add button sits further up and left).
    QWidget* seenIn(GridRowCell* cell, int column) {
        // For column 0 this probes x = 60 + 0 + 70 = 130 at y 40: inside the column's span of 60
        // to 145 and below the add button, which ends at y 32.
        return cell->childAt(GridRowCell::kSlotColumnWidth + GridRowCell::kDayColumnWidth * column + 70, 40);
    }
    QString textSeenIn(GridRowCell* cell, int column) {
        auto* label = qobject_cast<QLabel*>(seenIn(cell, column));
        // A missing label reads as a placeholder text, so a failed comparison shows that something
        // other than a label was hit.
        return label ? label->text() : QStringLiteral("(no label)");
    }

    // A finger's tap on the column's add button, where the screen shows it.
    void tapColumn(GridRowCell* cell, int column) {
        // Unlike tap(), this first requires the button to be shown and not wholly covered, then
        // taps its centre mapped into the view, as a person would.
        toolkit::Button* button = cell->addButton(column);
        ASSERT_TRUE(button->isVisible());
        ASSERT_FALSE(button->visibleRegion().isEmpty());
        test_support::Finger(screen.view()).tap(button->mapTo(screen.view(), button->rect().center()));
    }

    QList<QLabel*> headerLabels() {
        // Only the header's direct QLabel children count: the corner title and one title per day.
        return table()->tableHeaderView()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    }

    // Declared before the screen, so the home is built before it and destroyed after it.
    testsupport::TestHome home;
    PeriodGridScreen screen;
};

TEST_F(PeriodGrid, BeforeTheFirstLoadTheTableHasNoRows) {
    // Reloading before any period has loaded yields zero rows.
    table()->reloadData();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screen.rows().empty());
}

TEST_F(PeriodGrid, AWeekIsSevenColumnsMondayFirstAnd655PointsWide) {
    load(PeriodGridScreen::Layout::Week, "2025-07-16");
    EXPECT_EQ(screen.days().size(), 7u);
    // The content is 60 points of slot titles plus 85 per day: 60 + 7 × 85 = 655, wider than the
    // 320-point scroll view that shows it.
    EXPECT_EQ(screen.scrollView()->contentSize(), QSize(655, 548));
    EXPECT_EQ(screen.scrollView()->geometry(), QRect(0, 0, 320, 548));
    EXPECT_EQ(table()->geometry(), QRect(0, 0, 655, 458));
    ASSERT_EQ(table()->numberOfRowsInSection(0), 34);

    const QList<QLabel*> labels = headerLabels();
    // One corner label plus seven day titles; the title of day n starts at 60 + 85 × n, so the
    // last day's starts at 60 + 85 × 6 = 570.
    ASSERT_EQ(labels.size(), 8);
    EXPECT_EQ(labels[0]->text(), "Kerno");
    EXPECT_EQ(labels[0]->geometry(), QRect(0, 0, 60, 30));
    EXPECT_EQ(labels[1]->text(), "周一\n2025年07月14 ");
    EXPECT_EQ(labels[1]->geometry(), QRect(60, 0, 85, 30));
    EXPECT_EQ(labels[7]->text(), "周日\n2025年07月20 ");
    EXPECT_EQ(labels[7]->geometry(), QRect(570, 0, 85, 30));
    EXPECT_EQ(labels[3]->palette().color(QPalette::WindowText), rgb(0xC9C9CE));
    // A rule beside each day's title and, once per day, one along the bottom.
    auto* rules = table()->tableHeaderView()->findChild<GridLines*>();
    ASSERT_TRUE(rules);
    ASSERT_EQ(rules->lines().size(), 14u);
    // Rule 6 belongs to the seventh day, at x 570, and stops one point short of the 30-point
    // header; rule 13, the last, spans all 655 points along y 29.
    EXPECT_EQ(rules->lines()[6].frame, QRectF(570, 0, 1, 29));
    EXPECT_EQ(rules->lines()[6].color, rgb(0xAAAAAA, 0.3));
    EXPECT_EQ(rules->lines()[13].frame, QRectF(0, 29, 655, 1));
    EXPECT_EQ(rules->lines()[13].color, rgb(0xAAAAAA, 0.1));

    GridRowCell* first = row(0);
    ASSERT_TRUE(qobject_cast<WeekRowCell*>(first));
    EXPECT_EQ(first->columnCount(), 7);
    EXPECT_EQ(first->geometry().size(), QSize(655, 45));
    EXPECT_EQ(first->slotLabel()->text(), "第1枚");
    EXPECT_EQ(first->slotLabel()->geometry(), QRect(0, 0, 60, 45));
    EXPECT_EQ(first->columnLabel(6)->geometry(), QRect(570, 0, 85, 45));
    EXPECT_EQ(first->addButton(0)->geometry(), QRect(98, 12, 18, 20));
    EXPECT_EQ(first->addButton(6)->tag(), 1013);
    EXPECT_EQ(row(33)->slotLabel()->text(), "第34枚");
    EXPECT_EQ(row(33)->lines()->lines().back().frame, QRectF(0, 44, 655, 1));
    testsupport::savePicture(screen.view(), QStringLiteral("grid-week-alone.png"));
}

TEST_F(PeriodGrid, MonthsOf28To31DaysAreAsWideAsTheirDays) {
    struct Case {
        const char* day;
        std::size_t days;
        int width;
        const char* lastTitle;
    };
    for (const Case& c :
         {Case{"2025-02-10", 28, 2440, "2025年02月28 "}, Case{"2024-02-10", 29, 2525, "2024年02月29 "},
          Case{"2025-06-10", 30, 2610, "2025年06月30 "}, Case{"2025-07-10", 31, 2695, "2025年07月31 "}}) {
        // Every month loads into the same screen in turn, and its width is 60 + 85 × days: 28 days
        // give 2440 and 31 give 2695.
        load(PeriodGridScreen::Layout::Month, c.day);
        EXPECT_EQ(screen.days().size(), c.days);
        EXPECT_EQ(screen.scrollView()->contentSize().width(), c.width);
        EXPECT_EQ(table()->width(), c.width);
        const QList<QLabel*> labels = headerLabels();
        ASSERT_EQ(labels.size(), static_cast<int>(c.days) + 1);
        EXPECT_EQ(labels.back()->text(), c.lastTitle);
        GridRowCell* first = row(0);
        ASSERT_TRUE(qobject_cast<MonthRowCell*>(first));
        EXPECT_EQ(first->columnCount(), static_cast<int>(c.days));
        EXPECT_EQ(first->width(), c.width);
    }
    // The loop ended on a 31-day month, so column 30 exists here; its add button and rule sit 85 ×
    // 30 points right of column 0's.
    GridRowCell* first = row(0);
    EXPECT_EQ(first->slotLabel()->text(), "第 1 枚");
    EXPECT_EQ(first->addButton(30)->geometry(), QRect(90 + 85 * 30, 12, 18, 20));
    EXPECT_EQ(first->addButton(30)->tag(), 30);
    EXPECT_EQ(first->lines()->lines()[30].frame, QRectF(60 + 85 * 30, 0, 0.5, 44.5));
    EXPECT_EQ(first->lines()->lines().back().frame, QRectF(0, 44.5, 2695, 0.5));
    EXPECT_EQ(row(33)->slotLabel()->text(), "第 34 枚");
}

TEST_F(PeriodGrid, From31DaysTo30NoRowKeepsA31stColumn) {
    // Cells are reused between loads: once a 31-day month has put every row on screen, loading a
    // 30-day month must cut each cell back to 30 columns, with no label left for column 30.
    load(PeriodGridScreen::Layout::Month, "2025-07-10");
    // Every row has been on screen once, so the table holds cells of 31 columns.
    for (int r = 0; r < 34; ++r) ASSERT_EQ(row(r)->columnCount(), 31);
    load(PeriodGridScreen::Layout::Month, "2025-06-10");
    for (int r = 0; r < 34; ++r) {
        GridRowCell* cell = row(r);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->columnCount(), 30) << r;
        EXPECT_EQ(cell->entries().size(), 30u) << r;
        EXPECT_FALSE(cell->columnLabel(30)) << r;
    }
}

TEST_F(PeriodGrid, AnEventOfSlots3To6OnWednesdayColoursItsColumn) {
    // Slots 3 to 6 are filled; with Monday as column 0, this day is column 2.
    record("2025-07-16", 3, 7, "开会", "强迫工作");
    load(PeriodGridScreen::Layout::Week, "2025-07-16");
    for (int slot = 3; slot <= 6; ++slot) {
        GridRowCell* cell = row(slot);
        EXPECT_EQ(cell->columnLabel(2)->text(), "开会") << slot;
        EXPECT_EQ(cell->columnColor(2), rgb(0xFFBF42)) << slot;
        EXPECT_TRUE(cell->columnLabel(2)->autoFillBackground());
        EXPECT_TRUE(cell->addButton(2)->isVisible());
        EXPECT_EQ(cell->columnColor(1), QColor(Qt::transparent)) << slot;
        EXPECT_EQ(cell->columnLabel(1)->text(), "") << slot;
    }
    // The rows just outside the event, 2 and 7, stay clear.
    EXPECT_EQ(row(2)->columnColor(2), QColor(Qt::transparent));
    EXPECT_EQ(row(7)->columnLabel(2)->text(), "");
    // The rows hold each day's slot row in column order.
    EXPECT_EQ(screen.rows()[4][2].event->name, "开会");
    EXPECT_EQ(screen.rows()[4][2].start, model::slots::edgeInstant(model::SlotEdge(4), model::calendar::dateOf(dayOf("2025-07-16"))));
}

TEST_F(PeriodGrid, AScreenReaderHearsEachColumnsDayTimeAndRecord) {
    record("2025-07-16", 3, 4, "开会", "强迫工作");
    auto name = [](QWidget* button) { return QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name); };
    load(PeriodGridScreen::Layout::Week, "2025-07-16");
    // Slot 3 reads as 8:30 to 9:00 and slot 33 as 23:30 to 24:00, so the 34 half-hour slots run
    // from 7:00 to midnight.
    EXPECT_EQ(name(row(3)->addButton(2)), "2025-07-16 8:30 - 9:00, 开会, 强迫工作");
    // A free column's name starts with the add prefix, then the day and time; a recorded one gives
    // the time, name and category.
    EXPECT_EQ(name(row(3)->addButton(1)), "添加事项 2025-07-15 8:30 - 9:00");
    load(PeriodGridScreen::Layout::Month, "2025-07-10");
    EXPECT_EQ(name(row(33)->addButton(30)), "添加事项 2025-07-31 23:30 - 24:00");
    // Each button also carries a description that is not empty.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(row(0)->addButton(0))->text(QAccessible::Description).isEmpty());
}

TEST_F(PeriodGrid, ATapOnAColumnHandsOverThatDaysSlotRow) {
    std::vector<model::SlotRow> opened;
    screen.onOpenSlot = [&](const model::SlotRow& entry) { opened.push_back(entry); };
    record("2025-07-20", 0, 1, "晨跑", "休息放松");
    load(PeriodGridScreen::Layout::Week, "2025-07-16");
    // Column 6 is the week's last day: its slot 0 holds the record, and its slot 5 is free and
    // comes back with that day's edges 5 and 6.
    tap(row(0)->addButton(6));
    tap(row(5)->addButton(6));
    ASSERT_EQ(opened.size(), 2u);
    ASSERT_TRUE(opened[0].event);
    EXPECT_EQ(opened[0].event->name, "晨跑");
    EXPECT_TRUE(opened[1].isFree());
    EXPECT_EQ(opened[1].start, model::slots::edgeInstant(model::SlotEdge(5), model::calendar::dateOf(dayOf("2025-07-20"))));
    EXPECT_EQ(opened[1].end, model::slots::edgeInstant(model::SlotEdge(6), model::calendar::dateOf(dayOf("2025-07-20"))));

    load(PeriodGridScreen::Layout::Month, "2025-07-10");
    // Column 30 is far to the right: the grid is turned there first.
    screen.scrollView()->setContentOffset(QPoint(2695 - 320, 0));
    GridRowCell* cell = row(2);
    // Only once the scroll brings column 30 into view does its button have a visible region.
    ASSERT_TRUE(cell->addButton(30)->visibleRegion().isEmpty() == false);
    tap(cell->addButton(30));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].start, model::slots::edgeInstant(model::SlotEdge(2), model::calendar::dateOf(dayOf("2025-07-31"))));
}

TEST_F(PeriodGrid, ARowShowsOnlyTheColumnsInViewAndTheFarOnesComeFilled) {
    std::vector<model::SlotRow> opened;
    screen.onOpenSlot = [&](const model::SlotRow& entry) { opened.push_back(entry); };
    record("2025-07-01", 2, 3, "月初", "高效工作");
    record("2025-07-31", 2, 3, "月末", "尽情娱乐");
    record("2025-07-31", 30, 31, "夜读", "休息放松");
    load(PeriodGridScreen::Layout::Month, "2025-07-10");

    // Columns 0 to 3 lie in the first 320 points; the rest have no widgets yet.
    GridRowCell* cell = row(2);
    // Column c spans 60 + 85c to 145 + 85c, so column 3 (315 to 400) is the last to touch the
    // first 320 points, and column 4, from 400 on, has no widgets yet.
    for (int column = 0; column < 31; ++column) EXPECT_EQ(cell->hasColumnWidgets(column), column <= 3) << column;
    EXPECT_EQ(textSeenIn(cell, 0), "月初");
    // Asked for, a far column comes with its entry, out of sight.
    EXPECT_EQ(cell->columnLabel(30)->text(), "月末");
    EXPECT_FALSE(cell->columnLabel(30)->isVisible());

    // An offset of 2695 − 320 = 2375 is the rightmost one, where columns 27 to 30 show.
    turnTo(2695 - 320);
    ASSERT_EQ(screen.scrollView()->contentOffset().x(), 2695 - 320);
    cell = row(2);
    EXPECT_EQ(textSeenIn(cell, 30), "月末");
    EXPECT_EQ(cell->columnColor(30), rgb(0x06B1EB));
    EXPECT_TRUE(cell->columnLabel(30)->autoFillBackground());
    // Column 29 has no record in slot 2, so it shows empty text.
    EXPECT_EQ(textSeenIn(cell, 29), "");
    // The columns that went out of view are hidden.
    EXPECT_FALSE(cell->columnLabel(0)->isVisible());
    EXPECT_FALSE(cell->addButton(0)->isVisible());
    // With column 0's widgets hidden, no label is found at its point.
    EXPECT_FALSE(qobject_cast<QLabel*>(seenIn(cell, 0)));
    // A row that comes into view afterwards shows the same columns.
    GridRowCell* night = row(30);
    EXPECT_EQ(textSeenIn(night, 30), "夜读");
    EXPECT_EQ(night->columnColor(30), rgb(0x91D164));
    // Row 30 came into view only after the turn, so it either never built column 0 or keeps it
    // hidden.
    EXPECT_FALSE(night->hasColumnWidgets(0) && night->columnLabel(0)->isVisible());

    cell = row(2);
    // Column n is day n + 1: the tap on 29 hands over the free slot 2 of the 30th, and the tap on
    // 30 hands over the recorded 31st.
    tapColumn(cell, 29);
    tapColumn(cell, 30);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].isFree());
    EXPECT_EQ(opened[0].start, model::slots::edgeInstant(model::SlotEdge(2), model::calendar::dateOf(dayOf("2025-07-30"))));
    ASSERT_TRUE(opened[1].event);
    EXPECT_EQ(opened[1].event->name, "月末");
    testsupport::savePicture(screen.view(), QStringLiteral("grid-month-far-columns.png"));
}

TEST_F(PeriodGrid, ColumnsOutOfViewDuringALoadShowTheNewPeriodWhenTheyComeBack) {
    record("2025-07-01", 2, 3, "七月初", "高效工作");
    record("2025-07-02", 2, 3, "七月二日", "高效工作");
    record("2025-08-01", 2, 3, "八月初", "强迫工作");
    record("2025-08-31", 2, 3, "八月末", "无效工作");
    load(PeriodGridScreen::Layout::Month, "2025-07-10");
    EXPECT_EQ(textSeenIn(row(2), 1), "七月二日");
    turnTo(2695 - 320);
    // August has 31 days as well: the rows are refilled in place, turned right.
    load(PeriodGridScreen::Layout::Month, "2025-08-10");
    EXPECT_EQ(textSeenIn(row(2), 30), "八月末");
    // Back at offset 0, columns 0 and 1 were out of view during the second load and must now show
    // its days, not the first load's.
    turnTo(0);
    ASSERT_EQ(screen.scrollView()->contentOffset().x(), 0);
    GridRowCell* cell = row(2);
    EXPECT_EQ(textSeenIn(cell, 0), "八月初");
    EXPECT_EQ(cell->columnColor(0), rgb(0xFFBF42));
    // July's second day was recorded, August's is free: the column turns clear.
    EXPECT_EQ(textSeenIn(cell, 1), "");
    EXPECT_FALSE(cell->columnLabel(1)->autoFillBackground());
    // A recorded column's add button draws differently from a free one's.
    EXPECT_NE(cell->addButton(0)->grab().toImage(), cell->addButton(1)->grab().toImage());
}

TEST_F(PeriodGrid, ARefilledCellTurnsClearAndShowsItsAddImageAgain) {
    // A cell built alone, outside any table, and refilled by hand through setEntries.
    WeekRowCell cell(QStringLiteral("w"));
    auto slot = [](const char* category, const char* name) {
        const model::Moment start(std::chrono::seconds(100)), end(std::chrono::seconds(200));
        model::Event event;
        event.start = start;
        event.end = end;
        event.category = model::Category::fromStored(category);
        event.name = name;
        return model::SlotRow{start, end, event};
    };
    const model::SlotRow recorded = slot("高效工作", "写");
    const model::SlotRow odd = slot("别的", "某事");
    const model::SlotRow free{model::Moment(std::chrono::seconds(100)), model::Moment(std::chrono::seconds(200)),
                              std::nullopt};
    // The second argument is the slot index, and the label shows it plus one, as in 第2枚 for index
    // 1 below.
    cell.setEntries({recorded, recorded, recorded}, 0);
    EXPECT_EQ(cell.columnColor(0), rgb(0xFEFE56));
    EXPECT_TRUE(cell.addButton(0)->isVisibleTo(&cell));
    cell.setEntries({free, odd, recorded}, 1);
    EXPECT_EQ(cell.slotLabel()->text(), "第2枚");
    EXPECT_EQ(cell.columnColor(0), QColor(Qt::transparent));
    EXPECT_FALSE(cell.columnLabel(0)->autoFillBackground());
    EXPECT_EQ(cell.columnLabel(0)->text(), "");
    // A category outside the five: its name on a clear column, and no add image.
    EXPECT_EQ(cell.columnColor(1), QColor(Qt::transparent));
    EXPECT_EQ(cell.columnLabel(1)->text(), "某事");
    // Columns past the entries keep what they showed.
    EXPECT_EQ(cell.columnLabel(4)->text(), "");
    // What the buttons show: the add image over the free slot only.
    const QImage freeButton = cell.addButton(0)->grab().toImage();
    const QImage recordedButton = cell.addButton(2)->grab().toImage();
    EXPECT_NE(freeButton, recordedButton);
    EXPECT_EQ(cell.addButton(1)->grab().toImage(), recordedButton);
}

TEST_F(PeriodGrid, WhileALoadRunsTheTableIsHiddenUnderTheBusyIndicator) {
    // A 300 ms chart pause keeps the load running long enough to look at; the chart file starts
    // from empty shares, which read as 0.00.
    screen.setChartPause(300ms);
    ASSERT_TRUE(model::ChartFile::writeShares({}));
    record("2025-07-14", 0, 34, "整天", "高效工作");
    QSignalSpy loaded(&screen, &PeriodGridScreen::loaded);
    QElapsedTimer clock;
    clock.start();
    screen.setLayout(PeriodGridScreen::Layout::Week);
    screen.load(dayOf("2025-07-16"));
    EXPECT_TRUE(screen.isLoading());
    EXPECT_TRUE(table()->isHidden());
    EXPECT_EQ(screen.view()->findChildren<ui::BusyHUD*>().size(), 1);
    QTest::qWait(100);
    // The rows are there in the background, but the grid waits for the chart file.
    EXPECT_TRUE(screen.isLoading());
    // While the pause runs, the file still holds the shares written at the start.
    EXPECT_EQ(model::ChartFile::readShares()[0], "0.00");
    waitForRows();
    // The load could not end before the 300 ms pause had passed.
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(table()->isHidden());
    EXPECT_EQ(model::ChartFile::readShares()[0], "14.29");  // 34 of 238
    QTest::qWait(400);                                      // the indicator fades out
    EXPECT_TRUE(screen.view()->findChildren<ui::BusyHUD*>().empty());

    // With the indicator fading in and out: a load right after another gets
    // an indicator of its own, and two loads at once share one.
    toolkit::Animation::setEnabled(true);
    screen.setChartPause(0ms);
    screen.reload();
    waitForRows();
    screen.reload();
    screen.reload();
    EXPECT_EQ(screen.view()->findChildren<ui::BusyHUD*>().size(), 2);  // the last one still fading out
    waitForRows();
    QTest::qWait(400);
    toolkit::Animation::setEnabled(false);
    EXPECT_TRUE(screen.view()->findChildren<ui::BusyHUD*>().empty());
}

TEST_F(PeriodGrid, ASecondLoadInQuickSuccessionShowsOnlyItsOwnRows) {
    // The first load is overtaken 50 ms later by the second, while its 200 ms pause still runs.
    screen.setChartPause(200ms);
    record("2025-07-31", 0, 34, "七月底", "高效工作");
    record("2025-06-30", 0, 1, "六月底", "尽情娱乐");
    QSignalSpy loaded(&screen, &PeriodGridScreen::loaded);
    screen.setLayout(PeriodGridScreen::Layout::Month);
    screen.load(dayOf("2025-07-10"));
    QTest::qWait(50);
    screen.load(dayOf("2025-06-10"));
    waitForRows();
    QTest::qWait(300);  // anything the first load still had to say
    // Only the later load reports loaded, and the rows hold its 30 columns.
    ASSERT_EQ(loaded.count(), 1);
    ASSERT_EQ(screen.rows().size(), 34u);
    for (const auto& gridRow : screen.rows()) ASSERT_EQ(gridRow.size(), 30u);
    // The one record is 1 of 34 × 30 = 1020 slots, which is 0.098 percent, written as 0.10.
    EXPECT_EQ(screen.rows()[0][29].event->name, "六月底");
    EXPECT_EQ(row(0)->columnCount(), 30);
    // The chart holds June's shares (1 of 1020 slots), not July's.
    EXPECT_EQ(model::ChartFile::readShares(), (std::array<std::string, 5>{"0.00", "0.00", "0.00", "0.10", "0.00"}));
}

TEST_F(PeriodGrid, AnEditSavedWhileALoadRunsShowsInTheGrid) {
    // The record is saved 20 ms into a load still in its 200 ms pause, and reload() asks again;
    // one loaded signal comes out, and the grid shows the new record.
    screen.setChartPause(200ms);
    QSignalSpy loaded(&screen, &PeriodGridScreen::loaded);
    screen.setLayout(PeriodGridScreen::Layout::Week);
    screen.load(dayOf("2025-07-16"));
    QTest::qWait(20);
    record("2025-07-17", 10, 12, "新写的", "无效工作");
    screen.reload();
    waitForRows();
    QTest::qWait(300);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(row(10)->columnLabel(3)->text(), "新写的");
    EXPECT_EQ(row(11)->columnColor(3), rgb(0xF1001A));
    EXPECT_EQ(model::ChartFile::readShares()[1], "0.84");  // 2 of 238
}

TEST_F(PeriodGrid, ADiscardedLoadNeitherShowsNorTouchesTheChartFile) {
    // With the chart file emptied first, discarding the running load leaves both the file and the
    // rows as they were, even after the pause would have ended.
    screen.setChartPause(200ms);
    ASSERT_TRUE(model::ChartFile::writeShares({}));
    record("2025-07-16", 0, 34, "整天", "高效工作");
    screen.setLayout(PeriodGridScreen::Layout::Week);
    screen.load(dayOf("2025-07-16"));
    QTest::qWait(20);
    screen.discardLoads();
    EXPECT_FALSE(screen.isLoading());
    QTest::qWait(400);
    EXPECT_TRUE(screen.rows().empty());
    EXPECT_EQ(model::ChartFile::readShares()[0], "0.00");
}

}  // namespace
}  // namespace tolvane::overview
