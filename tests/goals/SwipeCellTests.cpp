/*
 * Drives a scrollable list of swipe rows with a timed simulated finger and checks how rows open,
 * cover, scroll and report taps. RowsScreen, a SwipeTableScreen, hands out thirty reusable
 * SwipeCell rows, each with a label showing its row number, and records selections and button taps
 * after calling the base handlers. The SwipeRows fixture puts that screen inside a navigation
 * controller in a shown window and gives helpers to find a row's cell, map a point on it into
 * window coordinates and read its front view's x offset. Each test presses, steps and releases the
 * finger, then reads back menu state, overlay, scroll enabling and content offset.
 */
#include <QLabel>
#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "support/TimedFinger.h"
#include "toolkit/Button.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "toolkit/Window.h"
#include "ui/SwipeCell.h"
#include "ui/SwipeTableScreen.h"

namespace tolvane::ui {
namespace {

using toolkit::IndexPath;

// Thirty swipe rows, enough to scroll; it remembers what its rows reported.
class RowsScreen : public SwipeTableScreen {
public:
    int numberOfRowsInSection(toolkit::TableView&, int) override { return 30; }
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const IndexPath& path) override {
        // The dequeue can come back empty when no cell is free; the static_cast holds because only
        // this method creates cells under the "swipe" identifier.
        auto* cell = static_cast<SwipeCell*>(table.dequeueReusableCell(QStringLiteral("swipe")));
        if (!cell) {
            cell = new SwipeCell(QStringLiteral("swipe"));
            // The delegate and label are set only when a cell is created, so a reused cell keeps
            // both.
            cell->setDelegate(this);
            auto* label = new QLabel(cell->frontView());
            label->setGeometry(10, 5, 300, 35);
            label->show();
        }
        // The index path is set each time the cell is handed out, so a button tap reports the row
        // the cell now shows, not the one it was made for.
        cell->setIndexPath(path);
        // findChild returns the first QLabel under the front view, which here is the one made at
        // creation, so a reused cell shows its new row.
        cell->frontView()->findChild<QLabel*>()->setText(QString::number(path.row));
        return cell;
    }
    void didSelectRowAtIndexPath(toolkit::TableView& table, const IndexPath& path) override {
        selected.push_back(path.row);
        // Deselecting at once leaves no row selected, so later checks of isSelected and
        // indexPathForSelectedRow see only what a new tap did.
        table.deselectRow(path, false);
    }
    void swipeCellDidTapRightButton(SwipeCell& cell, const IndexPath& path) override {
        // The base handler runs first, so whatever SwipeTableScreen does on a tap still happens;
        // the tests rely on it ending menu editing after the right button.
        SwipeTableScreen::swipeCellDidTapRightButton(cell, path);
        rightTaps.push_back(path.row);
    }
    void swipeCellDidTapLeftButton(SwipeCell& cell, const IndexPath& path) override {
        SwipeTableScreen::swipeCellDidTapLeftButton(cell, path);
        leftTaps.push_back(path.row);
    }
    std::vector<int> selected, rightTaps, leftTaps;
};

class SwipeRows : public ::testing::Test {
protected:
    SwipeRows() {
        // The raw pointer is kept so tests can reach the screen after it is handed to the
        // navigation controller.
        screen = new RowsScreen;
        window.setRootViewController(new toolkit::NavigationController(screen));
        window.makeKeyAndVisible();
        // Running pending events lets the window show and lay out the table, so rows have cells
        // before the first cell() call.
        QCoreApplication::processEvents();
    }

    // Always section 0, the only section the screen reports rows for.
    SwipeCell* cell(int row) const { return static_cast<SwipeCell*>(screen->tableView()->cellForRow({0, row})); }
    // A point on the row's content, in the window.
    QPoint on(int row, int x = 250) const {
        SwipeCell* c = cell(row);
        // The y is the row's vertical middle, so the point lies inside the row whatever x is
        // passed.
        return c->mapTo(&window, QPoint(x, c->height() / 2));
    }
    // 0 while covered and -menuWidth() when fully open, as the drag test asserts.
    int front(int row) const { return cell(row)->frontView()->x(); }
    // Opens the row with a quick leftward flick.
    void open(int row) {
        // Three steps of 10 points 20 ms apart is 500 points a second: only 30 points, but fast
        // enough to count as a flick.
        finger.drag(on(row), {-10, 0}, 3, 20);
        // An ASSERT inside a helper only leaves the helper; the calling test goes on.
        ASSERT_FALSE(cell(row)->isMenuHidden());
    }

    toolkit::Window window;
    RowsScreen* screen = nullptr;
    // Bound to the window, so every point the finger takes is in window coordinates.
    testsupport::TimedFinger finger{&window};
};

// A drag on row 2: steps of (dx, dy) `ms` apart, after an optional opening flick.
struct Drag {
    // Label shown by SCOPED_TRACE when a check in this case fails.
    const char* what;
    // When true, open() flicks the row open before the measured drag starts.
    bool startsOpen;
    // Per-step movement in points and the pause in milliseconds; speed is the step divided by ms,
    // e.g. 10 points per 100 ms is 100 points a second.
    int dx, dy, steps, ms;
    // Whether the row must rest fully open after release.
    bool endsOpen;
};

TEST_F(SwipeRows, DragsEndOpenOrCoveredByDistanceAndSpeed) {
    const Drag drags[] = {
        // 100 points a second is no flick: the half-width rule decides.
        {"slow, past half the menu", false, -10, 0, 15, 100, true},
        {"slow, short of half the menu", false, -10, 0, 6, 100, false},
        {"a leftward flick, short", false, -10, 0, 3, 20, true},
        {"slow to the right on a covered row", false, 10, 0, 10, 100, false},
        {"slow to the right, not under 0.3 of the menu", true, 10, 0, 9, 100, true},
        {"slow to the right, under 0.3 of the menu", true, 10, 0, 15, 100, false},
        {"a rightward flick, short", true, 10, 0, 3, 20, false},
        {"mainly vertical", false, -2, -10, 10, 100, false},
        {"far past the menu", false, -10, 0, 40, 100, true},
    };
    for (const Drag& drag : drags) {
        SCOPED_TRACE(drag.what);
        // Scrolling back to the top each time makes offsetBefore measure only this case's drag.
        screen->tableView()->setContentOffset(0);
        if (drag.startsOpen) open(2);
        const int width = cell(2)->menuWidth();
        const double offsetBefore = screen->tableView()->contentOffset();
        // Seeded at 0 and far below any real x, so the min and max over the steps keep the extreme
        // front positions reached.
        int furthest = 0, rightmost = -100000;
        // On the content: on an open row that is left of the buttons.
        finger.press(on(2, drag.startsOpen ? 100 : 250));
        // The front position is sampled after every step, not only at release, so a brief
        // overshoot is still caught.
        for (int i = 0; i < drag.steps; ++i) {
            finger.step({drag.dx, drag.dy}, drag.ms);
            furthest = std::min(furthest, front(2));
            rightmost = std::max(rightmost, front(2));
        }
        finger.release();
        EXPECT_EQ(!cell(2)->isMenuHidden(), drag.endsOpen);
        // After release the front view rests exactly at one of the two ends, never part way.
        EXPECT_EQ(front(2), drag.endsOpen ? -width : 0);
        // Never right of rest, never more than 30 points past the menu.
        EXPECT_LE(rightmost, 0);
        EXPECT_GE(furthest, -(width + 30));
        if (drag.steps == 40) EXPECT_EQ(furthest, -(width + 30));
        // Mainly vertical drags must scroll the list; purely horizontal ones must leave it still.
        if (drag.dy != 0) EXPECT_NE(screen->tableView()->contentOffset(), offsetBefore) << "the list scrolls";
        if (drag.dy == 0) EXPECT_EQ(screen->tableView()->contentOffset(), offsetBefore);
        EXPECT_EQ(screen->isMenuEditing(), drag.endsOpen);
        // Covering without animation lets the next case start from a covered row at once.
        if (!cell(2)->isMenuHidden()) screen->hideMenuAnimated(false);
    }
    // None of these drags may count as a tap on the row.
    EXPECT_TRUE(screen->selected.empty());
}

TEST_F(SwipeRows, OneRowOpenAtATimeAndTheListStill) {
    open(1);
    // While a row is open the overlay shows and the list cannot scroll.
    EXPECT_TRUE(screen->overlay()->isVisible());
    EXPECT_FALSE(screen->tableView()->isScrollEnabled());
    // A vertical drag on the open row leaves the list where it is.
    finger.drag(on(1), {0, -10}, 10, 50);
    EXPECT_EQ(screen->tableView()->contentOffset(), 0);
    EXPECT_FALSE(cell(1)->isMenuHidden());
    // A leftward drag on another row lands on the overlay: the open row covers,
    // the other does not move.
    finger.press(on(4));
    // Each step is checked, not just the end: the overlay takes the drag, so row 4's front never
    // leaves 0.
    for (int i = 0; i < 15; ++i) {
        finger.step({-10, 0}, 100);
        EXPECT_EQ(front(4), 0);
    }
    finger.release();
    EXPECT_TRUE(cell(1)->isMenuHidden());
    EXPECT_TRUE(cell(4)->isMenuHidden());
    // Covering the only open row ends menu editing and gives scrolling back.
    EXPECT_FALSE(screen->isMenuEditing());
    EXPECT_TRUE(screen->tableView()->isScrollEnabled());
    // Now the list scrolls again.
    finger.drag(on(6), {0, -10}, 10, 50);
    EXPECT_GT(screen->tableView()->contentOffset(), 0);
}

TEST_F(SwipeRows, ATapElsewhereCoversTheOpenRowAndSelectsNothing) {
    open(1);
    // The press lands on the overlay, so row 3 must not highlight even while the finger is down.
    finger.press(on(3));
    EXPECT_FALSE(cell(3)->isHighlighted());
    finger.release(80);
    EXPECT_TRUE(cell(1)->isMenuHidden());
    EXPECT_FALSE(cell(3)->isHighlighted());
    EXPECT_FALSE(cell(3)->isSelected());
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());
    EXPECT_TRUE(screen->selected.empty());
    // With no row open a tap selects as usual.
    finger.tap(on(3));
    EXPECT_EQ(screen->selected, std::vector<int>{3});
    // A tap on the open row's own content covers it and selects nothing.
    open(5);
    // x = 20 falls inside the label, which spans x 10 to 310 of the front view.
    finger.press(on(5, 20));
    // The label takes the mouse grab, yet releasing still only covers the row and selects nothing.
    EXPECT_EQ(finger.grabber()->metaObject()->className(), std::string("QLabel"));
    EXPECT_EQ(finger.grabber()->parentWidget(), cell(5)->frontView());
    finger.release(80);
    EXPECT_TRUE(cell(5)->isMenuHidden());
    EXPECT_EQ(screen->selected, std::vector<int>{3});
}

TEST_F(SwipeRows, TheButtonsReportTheirRow) {
    open(2);
    SwipeCell* row = cell(2);
    // The button's centre is mapped into window coordinates, where the finger works.
    finger.tap(row->leftButton()->mapTo(&window, row->leftButton()->rect().center()));
    EXPECT_EQ(screen->leftTaps, std::vector<int>{2});
    EXPECT_FALSE(row->isMenuHidden()) << "the owner decides what follows";
    finger.tap(row->rightButton()->mapTo(&window, row->rightButton()->rect().center()));
    EXPECT_EQ(screen->rightTaps, std::vector<int>{2});
    // The right tap runs the base handler before being recorded, which here ends menu editing.
    EXPECT_FALSE(screen->isMenuEditing());
}

TEST_F(SwipeRows, AReusedRowStartsCovered) {
    open(0);
    SwipeCell* opened = cell(0);
    // Reloading hands every visible row out again through cellForRowAtIndexPath.
    screen->tableView()->reloadData();
    // Every row is handed out again, the opened one among them, and all start covered.
    bool reused = false;
    for (const IndexPath& path : screen->tableView()->visibleRows()) {
        SwipeCell* row = cell(path.row);
        reused = reused || row == opened;
        EXPECT_TRUE(row->isMenuHidden()) << path.row;
        EXPECT_EQ(row->frontView()->x(), 0) << path.row;
    }
    // The opened cell must be among the reused ones, so the check above covered its reset too.
    EXPECT_TRUE(reused);
    EXPECT_FALSE(screen->isMenuEditing());
    EXPECT_TRUE(screen->tableView()->isScrollEnabled());
}

TEST_F(SwipeRows, ButtonsShareOneEvenWidthOfAtMostHalfTheRowLessTen) {
    SwipeCell* row = cell(0);
    // Example: a 320-point row gives 160 - 10 = 150 as the cap.
    const int half = row->width() / 2 - 10;
    const int width = row->buttonWidth();
    EXPECT_EQ(width % 2, 0);
    EXPECT_LE(width, half);
    EXPECT_EQ(row->leftButton()->width(), width);
    EXPECT_EQ(row->rightButton()->width(), width);
    // The right button sits flush with the row's right edge; the left one sits just left of it.
    EXPECT_EQ(row->rightButton()->geometry().right() + 1, row->width()) << "编辑 on the right";
    EXPECT_EQ(row->leftButton()->geometry().right() + 1, row->width() - width);
    EXPECT_EQ(row->menuWidth(), 2 * width);
    // A title too long to fit pushes the shared width up to the cap.
    row->setLeftTitle(QStringLiteral("一个很长很长很长很长很长的标题"));
    EXPECT_EQ(row->buttonWidth(), half);
    // With the right button hidden rightButton() returns null, the left one moves to the right
    // edge and the menu is one button wide.
    row->setRightButtonShown(false);
    EXPECT_FALSE(row->rightButton());
    EXPECT_EQ(row->leftButton()->geometry().right() + 1, row->width()) << "alone it takes the right-hand place";
    EXPECT_EQ(row->menuWidth(), half);
}

}  // namespace
}  // namespace tolvane::ui
