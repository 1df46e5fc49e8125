#pragma once

#include <QPointer>

#include "ui/SwipeCell.h"
#include "ui/SwipeOverlay.h"
#include "ui/TableScreen.h"

namespace tolvane::ui {

// A table screen of swipe rows that keeps them in order: one row open at a
// time, the list still while a row is open, and a touch outside the open row
// only covering it again (neither highlighting nor selecting another row).
class SwipeTableScreen : public TableScreen, public SwipeCellDelegate {
    Q_OBJECT
public:
    explicit SwipeTableScreen(QObject* parent = nullptr);
    ~SwipeTableScreen() override;

    // A row is open or opening.
    bool isMenuEditing() const { return menuEditing_; }
    SwipeCell* openCell() const { return openCell_; }
    SwipeOverlay* overlay() const { return overlay_; }

    void setMenuEditing(bool editing);
    // Covers the open row; the screen leaves its menu mode once it is covered.
    void hideMenuAnimated(bool animated);

    // The right button's base behaviour (screens call it first): the screen
    // leaves its menu mode.
    void swipeCellDidTapRightButton(SwipeCell& cell, const toolkit::IndexPath& indexPath) override;
    void swipeCellDidTapLeftButton(SwipeCell& cell, const toolkit::IndexPath& indexPath) override;
    void swipeCellMenuDidShow(SwipeCell& cell) override;
    void swipeCellMenuWillHide(SwipeCell& cell) override;
    void swipeCellMenuDidHide(SwipeCell& cell) override;
    bool swipeCellShouldShowMenu(SwipeCell& cell) override;

    bool shouldHighlightRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

private:
    void placeOverlay();

    bool menuEditing_ = false;
    bool animationInProgress_ = false;
    QPointer<SwipeCell> openCell_;
    QPointer<SwipeOverlay> overlay_;
};

}  // namespace tolvane::ui
