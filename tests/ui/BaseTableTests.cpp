/*
 * Drives the TableScreen base and the ListChooser through real shown widgets: each test builds a
 * screen, sizes and shows its view, then uses a Finger to drag or tap and checks rows, cells,
 * insets and offsets. CountingScreen wraps the two start hooks so a test can count the refresh and
 * load-more cycles that began while the base behaviour still runs. Loading delays are set to zero
 * so that settle() can end a cycle by draining the event loop. TearDown resets the global display
 * mode after every test.
 */
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/Finger.h"
#include "toolkit/Display.h"
#include "toolkit/NavigationController.h"
#include "ui/ListChooser.h"
#include "ui/TableScreen.h"

using namespace std::chrono_literals;
using tolvane::test_support::Finger;
using tolvane::toolkit::Display;
using tolvane::toolkit::IndexPath;
using tolvane::toolkit::TableView;
using tolvane::toolkit::TableViewCell;
using tolvane::ui::ListChooser;
using tolvane::ui::ListItem;
using tolvane::ui::LoadMoreFooterView;
using tolvane::ui::PullRefreshHeaderView;
using tolvane::ui::TableScreen;

namespace {

// A table screen that overrides nothing but counts the cycles it starts.
class CountingScreen : public TableScreen {
public:
    using TableScreen::TableScreen;
    // Counts calls to startRefresh; the override still calls the base, so the cycle itself runs
    // unchanged.
    int refreshes = 0;
    int loadMores = 0;

protected:
    void startRefresh() override {
        ++refreshes;
        TableScreen::startRefresh();
    }
    void startLoadingMore() override {
        ++loadMores;
        TableScreen::startLoadingMore();
    }
};

// Shared setup for the TableScreen tests: showing a screen at the display size and running out its
// zero-delay cycles.
class BaseTableTest : public ::testing::Test {
protected:
    // Display mode is global; putting it back to Tall keeps a test that switches it from changing
    // the 548-point height the other tests expect.
    void TearDown() override { Display::setMode(Display::Mode::Tall); }
    // Resizing to Display::size() before showing gives the table its full height, on which the
    // frames the tests compare (548, 900) depend.
    TableView* show(TableScreen& screen) {
        QWidget* view = screen.view();
        view->resize(Display::size());
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
        return screen.tableView();
    }
    // Runs what the cycles left on the event loop (their delays are zero here).
    static void settle() {
        // Several passes, so that events posted while an earlier pass runs are also processed
        // before the test checks the end state.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
};

// 20 rows of 45 points make 900 points of content in a 548-point table, so not every row has a
// cell at first; the loop scrolls whenever the next row has none.
TEST_F(BaseTableTest, ShowsTwentyRowsNumberedFromZero) {
    TableScreen screen;
    TableView* table = show(screen);
    ASSERT_EQ(table->numberOfRowsInSection(0), 20);
    EXPECT_EQ(table->contentSize().height(), 20 * 45);
    Finger finger(screen.view());
    for (int row = 0; row < 20; ++row) {
        // A row off screen has no cell; a 300-point upward drag brings the next rows into view.
        if (!table->cellForRow({0, row})) finger.drag({160, 500}, {160, 200});
        TableViewCell* cell = table->cellForRow({0, row});
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(cell->text(), QString::number(row));
        EXPECT_EQ(cell->height(), 45);
        EXPECT_EQ(cell->reuseIdentifier(), "TableScreenCell");
        EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::Gray);
    }
    EXPECT_FALSE(table->showsVerticalScrollIndicator());
    EXPECT_EQ(table->backgroundColor(), QColor(Qt::white));
    QDir().mkpath(TOLVANE_TEST_OUTPUT);
    screen.view()->grab().save(QString(TOLVANE_TEST_OUTPUT) + "/base_table.png");
}

TEST_F(BaseTableTest, TableHeightFollowsTheDisplayMode) {
    // Each mode gives the table its own height at full width from the origin: 548 for Tall, 460
    // for Short.
    const std::pair<Display::Mode, int> cases[] = {{Display::Mode::Tall, 548}, {Display::Mode::Short, 460}};
    for (const auto& [mode, height] : cases) {
        Display::setMode(mode);
        TableScreen screen;
        EXPECT_EQ(screen.tableView()->geometry(), QRect(0, 0, 320, height));
    }
}

TEST_F(BaseTableTest, GroupedStyleIsKept) {
    TableScreen screen(TableView::Style::Grouped);
    EXPECT_EQ(screen.tableView()->style(), TableView::Style::Grouped);
}

// y = 3 × 45 + 10 = 145 lies inside row 3 (135 to 180); after the tap neither the table nor the
// cell keeps a selection.
TEST_F(BaseTableTest, TappingARowLeavesItDeselected) {
    TableScreen screen;
    TableView* table = show(screen);
    Finger(screen.view()).tap({100, 3 * 45 + 10});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRow({0, 3})->isSelected());
}

// A second add call must not install a second widget; the header sits one table height above the
// rows at -548, the footer starts where the 900 points of rows end.
TEST_F(BaseTableTest, EachWidgetIsInstalledOnce) {
    TableScreen screen;
    TableView* table = show(screen);
    screen.addRefreshHeader();
    PullRefreshHeaderView* header = screen.refreshHeader();
    screen.addRefreshHeader();
    screen.addLoadMoreFooter();
    screen.addLoadMoreFooter();
    EXPECT_EQ(screen.refreshHeader(), header);
    EXPECT_EQ(table->findChildren<PullRefreshHeaderView*>().size(), 1);
    EXPECT_EQ(table->findChildren<LoadMoreFooterView*>().size(), 1);
    EXPECT_EQ(table->contentSubviewFrame(header), QRect(0, -548, 320, 548));
    EXPECT_EQ(table->contentSubviewFrame(screen.loadMoreFooter()), QRect(0, 900, 320, 548));
}

// With both delays zero, the whole refresh cycle finishes within settle().
TEST_F(BaseTableTest, PullToRefreshRunsTheTimedCycle) {
    CountingScreen screen;
    screen.setLoadingDelays(0ms, 0ms);
    TableView* table = show(screen);
    screen.addRefreshHeader();
    Finger finger(screen.view());
    finger.drag({160, 20}, {160, 20 + 140});  // 70 points past the top
    EXPECT_EQ(screen.refreshes, 1);
    EXPECT_TRUE(screen.isLoading());
    EXPECT_EQ(screen.refreshHeader()->state(), PullRefreshHeaderView::kLoading);
    // The loading header holds the list open 60 points above its first row.
    EXPECT_DOUBLE_EQ(table->contentOffset(), -60);
    // A second pull while it loads starts nothing.
    finger.drag({160, 20}, {160, 20 + 200});
    EXPECT_EQ(screen.refreshes, 1);

    settle();
    EXPECT_FALSE(screen.isLoading());
    EXPECT_EQ(screen.refreshHeader()->state(), PullRefreshHeaderView::kNormal);
    EXPECT_DOUBLE_EQ(table->contentOffset(), 0);
    EXPECT_DOUBLE_EQ(table->contentInset().top, 0);
}

// A 480-point upward drag goes past the greatest offset of 352, which starts a load-more and no
// refresh.
TEST_F(BaseTableTest, DraggingPastTheLastRowRunsTheLoadMoreCycle) {
    CountingScreen screen;
    screen.setLoadingDelays(0ms, 0ms);
    TableView* table = show(screen);
    screen.addRefreshHeader();
    screen.addLoadMoreFooter();
    Finger finger(screen.view());
    finger.drag({160, 520}, {160, 40});  // 900 - 548 = 352 is the last row's place
    EXPECT_EQ(screen.loadMores, 1);
    EXPECT_EQ(screen.refreshes, 0);
    EXPECT_TRUE(screen.isLoading());
    EXPECT_FALSE(screen.loadMoreFooter()->isHidden());
    EXPECT_DOUBLE_EQ(table->contentInset().bottom, 60);
    // While more rows load, a pull at the top refreshes nothing.
    table->setContentOffset(0);
    finger.drag({160, 20}, {160, 20 + 140});
    EXPECT_EQ(screen.refreshes, 0);

    settle();
    EXPECT_FALSE(screen.isLoading());
    EXPECT_TRUE(screen.loadMoreFooter()->isHidden());
    EXPECT_EQ(screen.loadMoreFooter()->state(), LoadMoreFooterView::kNormal);
    EXPECT_DOUBLE_EQ(table->contentInset().bottom, 0);
}

// ---- the list chooser ------------------------------------------------------

class Chosen : public tolvane::ui::ListChooserDelegate {
public:
    // Each reported item with the tag it came with, in order of report.
    std::vector<std::pair<ListItem, int>> choices;
    void listChooserDidChoose(const ListItem& item, int tag) override { choices.emplace_back(item, tag); }
};

// Rows are 44 high under a 64-point bar, so a tap at y = 44 + 20 hits row 1; the delegate gets
// item "2" with tag 7 and the chooser pops back to depth 1.
TEST(ListChooserTest, ChoosingAnItemReportsItAndGoesBack) {
    auto* root = new tolvane::toolkit::ViewController;
    tolvane::toolkit::NavigationController navigation(root);
    auto* chooser = new ListChooser;
    chooser->items = {{"高效工作", "1"}, {"尽情娱乐", "2"}};
    chooser->tag = 7;
    Chosen chosen;
    chooser->setDelegate(&chosen);
    QWidget* window = navigation.view();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    navigation.pushViewController(chooser, true);

    TableView* table = chooser->tableView();
    // The table starts below the 64-point bar and fills the rest of the chooser's view.
    EXPECT_EQ(table->geometry(), QRect(0, 64, 320, chooser->view()->height() - 64));
    ASSERT_EQ(table->visibleRows().size(), 2u);
    TableViewCell* second = table->cellForRow({0, 1});
    EXPECT_EQ(second->text(), "尽情娱乐");
    EXPECT_EQ(second->height(), 44);
    EXPECT_EQ(second->reuseIdentifier(), "ListChooserCell");
    EXPECT_EQ(second->selectionStyle(), TableViewCell::SelectionStyle::None);

    Finger(table).tap({100, 44 + 20});
    ASSERT_EQ(chosen.choices.size(), 1u);
    EXPECT_EQ(chosen.choices[0].first.id, "2");
    EXPECT_EQ(chosen.choices[0].second, 7);
    EXPECT_EQ(navigation.depth(), 1u);
}

}  // namespace
