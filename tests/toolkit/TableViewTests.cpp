/*
 * Tests TableView as a list the pointer scrolls and taps. Rows is both data source and delegate:
 * it serves sections of fixed-height rows built through the reuse pool, optionally with a button
 * in each, and counts cells asked for, selections, button clicks, ends of drags and every offset
 * reported, plus an inset it can apply when a drag ends. The fixture's table is sized to 320 by
 * 459 but shown only by showTable, and a Finger on it sends presses, moves, taps and wheel turns.
 */
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/Finger.h"
#include "toolkit/Button.h"
#include "toolkit/TableView.h"

using tolvane::test_support::Finger;
using tolvane::toolkit::ContentInset;
using tolvane::toolkit::IndexPath;
using tolvane::toolkit::TableView;
using tolvane::toolkit::TableViewCell;

namespace {

// Rows labelled "section.row", every one built through the reuse pool.
class Rows : public tolvane::toolkit::TableViewDataSource, public tolvane::toolkit::TableViewDelegate {
public:
    std::vector<int> counts{34};
    int rowHeight = 45;
    int cellsAsked = 0;
    bool withButtons = false;
    int buttonClicks = 0;
    std::vector<IndexPath> selected;
    int endDraggingCalls = 0;
    // When set, scrollViewDidEndDragging applies it, so a test can open an inset at the moment the
    // finger lifts.
    std::optional<ContentInset> insetOnRelease;
    std::vector<double> offsetsSeen;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override { return counts.at(static_cast<std::size_t>(section)); }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        ++cellsAsked;
        TableViewCell* cell = table.dequeueReusableCell("Row");
        if (!cell) cell = new TableViewCell("Row");
        cell->clearContentView();
        cell->setText(QString("%1.%2").arg(path.section).arg(path.row));
        if (withButtons) {
            auto* button = new tolvane::toolkit::Button(cell->contentView());
            // 80 by 35 at x 220, 5 points in from the row's top and bottom: with rows of 45, row
            // 1's button covers y 50 to 85.
            button->setGeometry(220, 5, 80, rowHeight - 10);
            button->setText("add");
            QObject::connect(button, &tolvane::toolkit::Button::clicked, [this] { ++buttonClicks; });
        }
        return cell;
    }
    int heightForRowAtIndexPath(TableView&, const IndexPath&) override { return rowHeight; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override { selected.push_back(path); }
    void scrollViewDidScroll(TableView& table) override { offsetsSeen.push_back(table.contentOffset()); }
    void scrollViewDidEndDragging(TableView& table, bool) override {
        ++endDraggingCalls;
        if (insetOnRelease) table.setContentInset(*insetOnRelease);
    }
};

class TableViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.resize(320, 459);
    }
    void showTable() {
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }
    int cellWidgets() const { return static_cast<int>(table.findChildren<TableViewCell*>().size()); }
    void save(const QString& name) {
        QDir().mkpath(TOLVANE_TEST_OUTPUT);
        table.grab().save(QString(TOLVANE_TEST_OUTPUT) + "/" + name);
    }

    Rows rows;
    TableView table;
    // Declared after the table, so the table exists when the finger is given it.
    Finger finger{&table};
};

TEST_F(TableViewTest, LoadsWhenFirstShownAndBuildsOnlyTheRowsInView) {
    showTable();
    // One section of 34 rows of 45 is 1530 points; 459 / 45 = 10.2, hence eleven rows in view and
    // row 11 not built.
    EXPECT_EQ(table.contentSize().height(), 34 * 45);
    // 459 points show rows 0 to 10 (row 10 in part).
    ASSERT_EQ(table.visibleRows().size(), 11u);
    EXPECT_EQ(table.visibleRows().back(), (IndexPath{0, 10}));
    EXPECT_EQ(table.cellForRow({0, 3})->text(), "0.3");
    EXPECT_EQ(table.cellForRow({0, 3})->geometry(), QRect(0, 135, 320, 45));
    EXPECT_EQ(table.cellForRow({0, 11}), nullptr);
}

TEST_F(TableViewTest, ScrollingThroughAllRowsReusesAHandfulOfCells) {
    showTable();
    // Drag the list up, hand over hand, to its end.
    for (int i = 0; i < 5; ++i) finger.drag({160, 420}, {160, 40});
    // Five drags of 380 points would pass 1900; the offset stops at 1530 - 459 = 1071.
    EXPECT_DOUBLE_EQ(table.contentOffset(), 34 * 45 - 459);
    EXPECT_EQ(table.visibleRows().back(), (IndexPath{0, 33}));
    EXPECT_LE(cellWidgets(), 12);
    EXPECT_GE(rows.cellsAsked, 34);
    // Every cell now in view was handed out again and shows its new row.
    for (const IndexPath& path : table.visibleRows())
        EXPECT_EQ(table.cellForRow(path)->text(), QString("0.%1").arg(path.row));
    // Row 33 starts at 33 * 45 - 1071 = 414, so its last pixel row is 414 + 45 - 1 = 458, the
    // table's bottom.
    EXPECT_EQ(table.cellForRow({0, 33})->geometry().bottom(), 458);
}

TEST_F(TableViewTest, ContentFollowsThePointerAndResistsPastTheTop) {
    showTable();
    finger.press({160, 100});
    finger.moveTo({160, 40});
    EXPECT_TRUE(table.isDragging());
    EXPECT_DOUBLE_EQ(table.contentOffset(), 60);
    // Back down past the top: beyond the edge the list moves half as far.
    finger.moveTo({160, 200});
    // The pointer ends 100 below its press point, so the raw offset of -100 is scaled by the
    // resistance factor.
    EXPECT_DOUBLE_EQ(table.contentOffset(), -100 * TableView::kEdgeResistance);
    finger.release();
    EXPECT_FALSE(table.isDragging());
    EXPECT_EQ(rows.endDraggingCalls, 1);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);  // sprang back
    EXPECT_EQ(table.cellForRow({0, 0})->y(), 0);
}

TEST_F(TableViewTest, SpringsBackFromPastTheBottom) {
    showTable();
    for (int i = 0; i < 4; ++i) finger.drag({160, 420}, {160, 40});
    const double bottom = 34 * 45 - 459;
    // Four drags of 380 reach the bottom at 1071; 200 more upwards goes past it, and release
    // brings it back.
    finger.press({160, 420});
    finger.moveTo({160, 220});
    EXPECT_GT(table.contentOffset(), bottom);
    finger.release();
    EXPECT_DOUBLE_EQ(table.contentOffset(), bottom);
}

TEST_F(TableViewTest, AnInsetOpenedOnReleaseHoldsTheListDown) {
    showTable();
    rows.insetOnRelease = ContentInset{60, 0};
    finger.drag({160, 50}, {160, 250});
    // The 200-point pull past the top ends with the delegate applying the inset, so the list rests
    // at -60 instead of springing to 0.
    EXPECT_DOUBLE_EQ(table.contentOffset(), -60);
    // Closing the inset while nobody drags brings the list back up.
    table.setContentInset({});
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
}

TEST_F(TableViewTest, EveryOffsetChangeIsReported) {
    showTable();
    finger.drag({160, 300}, {160, 220});
    ASSERT_FALSE(rows.offsetsSeen.empty());
    EXPECT_DOUBLE_EQ(rows.offsetsSeen.back(), 80);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 80);
}

TEST_F(TableViewTest, SidewaysMovesAndDisabledScrollingLeaveTheListStill) {
    showTable();
    finger.drag({100, 200}, {260, 180});
    // 160 across and 20 down count as sideways and scroll nothing; with scrolling off, a drag of
    // 200 up neither scrolls nor reaches the delegate's end-of-drag count.
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
    table.setScrollEnabled(false);
    finger.drag({160, 300}, {160, 100});
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
    EXPECT_EQ(rows.endDraggingCalls, 0);
}

TEST_F(TableViewTest, TapSelectsTheRowUnderThePointer) {
    showTable();
    finger.tap({100, 2 * 45 + 20});
    ASSERT_EQ(rows.selected.size(), 1u);
    // y = 110 lies in row 2, which spans 90 to 135.
    EXPECT_EQ(rows.selected[0], (IndexPath{0, 2}));
    EXPECT_EQ(table.indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table.cellForRow({0, 2})->isSelected());
    table.deselectRow({0, 2}, true);
    EXPECT_FALSE(table.cellForRow({0, 2})->isSelected());
    EXPECT_FALSE(table.indexPathForSelectedRow());
}

TEST_F(TableViewTest, ADragIsNotATap) {
    showTable();
    finger.drag({100, 200}, {100, 120});
    EXPECT_TRUE(rows.selected.empty());
    // The press at y 200 was on row 4 (180 to 225); the drag leaves it without a highlight and
    // selects nothing.
    EXPECT_FALSE(table.cellForRow({0, 4})->isHighlighted());
}

TEST_F(TableViewTest, ButtonsInRowsTakeTheirTapsButNotDrags) {
    rows.withButtons = true;
    showTable();
    // Inside row 1's button, which spans x 220 to 300 and y 50 to 85: the button clicks, the row
    // is not selected.
    finger.tap({260, 45 + 20});
    EXPECT_EQ(rows.buttonClicks, 1);
    EXPECT_TRUE(rows.selected.empty());
    // A drag that starts on a button scrolls the list and does not click.
    finger.drag({260, 300}, {260, 200});
    // The press at y 300 lies on row 6's button (y 275 to 310); the 100-point drag scrolls by 100
    // and adds no click.
    EXPECT_EQ(rows.buttonClicks, 1);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 100);
}

TEST_F(TableViewTest, WheelScrollsWithinTheContent) {
    showTable();
    finger.wheel({160, 200}, -2);
    EXPECT_GT(table.contentOffset(), 0);
    // A turn back larger than the scroll stops at the top, and a large one forward stops at the
    // bottom, 1071.
    finger.wheel({160, 200}, 50);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
    finger.wheel({160, 200}, -500);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 34 * 45 - 459);
}

TEST_F(TableViewTest, HeaderViewComesBeforeTheRowsAndScrollsWithThem) {
    auto* header = new QWidget;
    header->resize(10, 100);
    table.setTableHeaderView(header);
    showTable();
    // The header keeps its height of 100 but takes the table's width, and row 0 starts below it; a
    // 50-point drag then moves both up together.
    EXPECT_EQ(header->geometry(), QRect(0, 0, 320, 100));
    EXPECT_EQ(table.rectForRow({0, 0}).top(), 100);
    EXPECT_EQ(table.contentSize().height(), 100 + 34 * 45);
    finger.drag({160, 300}, {160, 250});
    EXPECT_EQ(header->y(), -50);
    EXPECT_EQ(table.cellForRow({0, 0})->y(), 50);
}

TEST_F(TableViewTest, ScrollToTopAndAnimatedOffsetsLand) {
    showTable();
    table.setContentOffset(300, true);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 300);
    // The animated offset is already in place when read; 300 / 45 = 6.7, so row 6 is first in
    // view.
    EXPECT_EQ(table.visibleRows().front(), (IndexPath{0, 6}));
    table.scrollToTop(true);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
}

TEST_F(TableViewTest, ReloadAsksForTheRowsAgain) {
    showTable();
    rows.counts = {3};
    table.reloadData();
    EXPECT_EQ(table.visibleRows().size(), 3u);
    EXPECT_EQ(table.numberOfRowsInSection(0), 3);
    // Only three rows are in view now; the cells no longer needed are still children of the table.
    EXPECT_LE(cellWidgets(), 11);  // the others wait in the pool
}

TEST_F(TableViewTest, GroupedTablesInsetTheirSections) {
    TableView grouped(TableView::Style::Grouped);
    rows.counts = {2, 3};
    rows.rowHeight = 44;
    grouped.setDataSource(&rows);
    grouped.setDelegate(&rows);
    grouped.resize(320, 300);
    grouped.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grouped));
    EXPECT_EQ(grouped.backgroundColor(), QColor(0xEF, 0xEF, 0xF4));
    const int gap = TableView::kGroupedSectionGap;
    // Rows are inset 10 from each side of 320, and a gap opens before each section and once after
    // the last: 3 gaps and 5 rows of 44 in all.
    EXPECT_EQ(grouped.rectForRow({0, 0}), QRect(10, gap, 300, 44));
    EXPECT_EQ(grouped.rectForRow({1, 0}).top(), gap + 2 * 44 + gap);
    EXPECT_EQ(grouped.contentSize().height(), 3 * gap + 5 * 44);
    grouped.cellForRow({0, 1})->setAccessory(TableViewCell::Accessory::DisclosureIndicator);
    QDir().mkpath(TOLVANE_TEST_OUTPUT);
    grouped.grab().save(QString(TOLVANE_TEST_OUTPUT) + "/table_grouped.png");
}

TEST_F(TableViewTest, PlainLook) {
    showTable();
    table.cellForRow({0, 1})->setAccessory(TableViewCell::Accessory::DisclosureIndicator);
    finger.press({100, 3 * 45 + 20});  // the grey highlight under the pointer
    save("table_plain.png");
    finger.release();
    // A press released without moving selects the row under it, here row 3, which spans 135 to 180
    // around y 155.
    EXPECT_TRUE(table.cellForRow({0, 3})->isSelected());
}

}  // namespace
