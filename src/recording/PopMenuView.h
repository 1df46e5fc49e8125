#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <memory>
#include <vector>

#include "recording/PopMenuItem.h"

namespace tolvane::toolkit {
class Button;
}

namespace tolvane::recording {

enum class PopMenuArrowDirection { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// Where a menu of a given content size goes in a host next to a source rectangle.
struct PopMenuLayout {
    QRectF frame;  // in the host
    PopMenuArrowDirection arrowDirection = PopMenuArrowDirection::None;
    double arrowPosition = 0;  // along the arrow's side, from the frame's origin
    QPointF contentOrigin;     // of the content inside the frame
};

// Below the source, else above it, else to its right, else to its left, else
// centred without an arrow; never closer than 5 points to the host's edges
// along the arrow's side.
PopMenuLayout placeMenu(QSizeF content, QSizeF host, QRectF source);

// The floating menu: its rows, the rounded body with the arrow, and the
// animations in and out. It lives inside a PopMenuOverlay over the host.
class PopMenuView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double alpha READ alpha WRITE setAlpha)
public:
    using Items = std::vector<std::shared_ptr<PopMenuItem>>;

    static constexpr double kArrowSize = 12;
    static constexpr double kArrowOverlap = 3;
    static constexpr double kMargin = 5;
    static constexpr double kCornerRadius = 8;
    static constexpr double kAnimationSeconds = 0.2;
    // Points the up case keeps free below the source rectangle.
    static constexpr double kBelowGap = 44;

    explicit PopMenuView(QWidget* parent = nullptr);

    void showMenuInView(QWidget* view, const QRectF& rect, Items items);
    void dismissMenu(bool animated);
    // Chooses the item of the tapped row.
    void performAction(toolkit::Button* button);
    // The keyboard's way through the rows: the next (1) or the previous (-1)
    // row, and choosing the row it is on.
    void moveKeyboardRow(int step);
    void chooseKeyboardRow();
    // Where the arrow's tip touches the source (the centre without an arrow), in the host.
    QPointF arrowPoint() const;

    const Items& menuItems() const { return menuItems_; }
    QWidget* contentView() const { return contentView_; }
    PopMenuArrowDirection arrowDirection() const { return layout_.arrowDirection; }
    double arrowPosition() const { return layout_.arrowPosition; }
    // The frame the menu was placed at (it passes through smaller ones while animating).
    QRectF placedFrame() const { return layout_.frame; }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Taps inside the menu, on a row that cannot be chosen or on the body, stay with the menu.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* makeContentView();
    // The buttons of the rows that can be chosen, top to bottom.
    std::vector<toolkit::Button*> rowButtons() const;
    void remove();

    Items menuItems_;
    QWidget* contentView_ = nullptr;
    PopMenuLayout layout_;
    double alpha_ = 1.0;
};

}  // namespace tolvane::recording
