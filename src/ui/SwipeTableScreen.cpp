/*
 * Tracks the one open swipe row and switches the screen in and out of menu mode. setMenuEditing is
 * the single switch: entering stops scrolling and shows an overlay over the view, and leaving
 * clears the open row and hides the overlay. The row's delegate calls drive that switch. A drag or
 * open sets the open row and enters the mode, and a close of that row leaves it. placeOverlay cuts
 * a passage in the overlay over the open row, so touches there reach the row while touches
 * elsewhere cover it again.
 */
#include "ui/SwipeTableScreen.h"

namespace tolvane::ui {

SwipeTableScreen::SwipeTableScreen(QObject* parent) : TableScreen(parent) {}

SwipeTableScreen::~SwipeTableScreen() = default;

void SwipeTableScreen::setMenuEditing(bool editing) {
    // Repeated calls with the same value return here, so the overlay is not placed or raised again
    // and the open row is not cleared.
    if (editing == menuEditing_) return;
    menuEditing_ = editing;
    tableView()->setScrollEnabled(!editing);
    if (editing) {
        // The overlay is made on first use, as a child of the screen's view, and kept for later
        // rounds.
        if (!overlay_) {
            overlay_ = new SwipeOverlay(view());
            overlay_->onTouchOutside = [this] { hideMenuAnimated(true); };
        }
        placeOverlay();
        overlay_->show();
        // Raised so it sits above the table that was added to the same view earlier.
        overlay_->raise();
    } else {
        // The mode is left without covering the row; hideMenuAnimated is the path that covers it
        // first.
        openCell_ = nullptr;
        if (overlay_) overlay_->hide();
    }
}

void SwipeTableScreen::placeOverlay() {
    if (!overlay_) return;
    // The overlay spans the whole view. A hidden or missing open row gives an empty passage, so
    // every touch lands on the overlay.
    overlay_->setGeometry(view()->rect());
    if (openCell_ && openCell_->isVisible())
        overlay_->setPassage(QRect(openCell_->mapTo(view(), QPoint(0, 0)), openCell_->size()));
    else
        overlay_->setPassage({});
}

void SwipeTableScreen::hideMenuAnimated(bool animated) {
    if (!openCell_) {
        setMenuEditing(false);
        return;
    }
    // The completion runs after the slide. The guard skips it if the screen is gone by then.
    QPointer<SwipeTableScreen> self(this);
    openCell_->setMenuHidden(true, animated, [self] {
        if (self) self->setMenuEditing(false);
    });
}

void SwipeTableScreen::swipeCellMenuDidShow(SwipeCell& cell) {
    // The open row is set before the switch, so the first placeOverlay inside setMenuEditing
    // already cuts the passage.
    openCell_ = &cell;
    setMenuEditing(true);
    animationInProgress_ = false;
    // Needed when the mode was already on, as on the second report when the menu finishes opening.
    // setMenuEditing returns early then.
    placeOverlay();
}

void SwipeTableScreen::swipeCellMenuWillHide(SwipeCell&) { animationInProgress_ = true; }

void SwipeTableScreen::swipeCellMenuDidHide(SwipeCell& cell) {
    // A covered row handed out again says so too; only the open row's closing counts.
    if (openCell_ && openCell_ != &cell) return;
    setMenuEditing(false);
    animationInProgress_ = false;
}

// Opening is allowed only while the screen is in menu mode and no closing drag is under way.
bool SwipeTableScreen::swipeCellShouldShowMenu(SwipeCell&) { return menuEditing_ && !animationInProgress_; }

void SwipeTableScreen::swipeCellDidTapRightButton(SwipeCell& cell, const toolkit::IndexPath&) {
    // The row is lowered in stacking order among its siblings before the mode ends.
    cell.lower();
    setMenuEditing(false);
}

void SwipeTableScreen::swipeCellDidTapLeftButton(SwipeCell&, const toolkit::IndexPath&) {}

bool SwipeTableScreen::shouldHighlightRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // A press on the open row covers it (the row sees to that on release).
    return !(openCell_ && !openCell_->isMenuHidden() && openCell_->indexPath() == indexPath);
}

}  // namespace tolvane::ui
