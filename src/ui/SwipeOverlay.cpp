#include "ui/SwipeOverlay.h"

#include <QMouseEvent>
#include <QRegion>
#include <QWheelEvent>

#include "toolkit/KeyCommands.h"

namespace tolvane::ui {

SwipeOverlay::SwipeOverlay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Escape closes the open row as a touch beside it does.
    toolkit::KeyCommands::of(this).add(Qt::Key_Escape, [this] {
        if (onTouchOutside) onTouchOutside();
    });
}

void SwipeOverlay::setPassage(const QRect& frame) {
    passage_ = frame;
    updateMask();
}

void SwipeOverlay::updateMask() {
    // Points outside the mask are not the overlay's: the pointer finds the row below.
    QRegion region(rect());
    if (!passage_.isEmpty()) region -= passage_.translated(-pos());
    if (region.isEmpty()) region = QRegion(0, 0, 1, 1);
    setMask(region);
}

void SwipeOverlay::resizeEvent(QResizeEvent*) { updateMask(); }
void SwipeOverlay::moveEvent(QMoveEvent*) { updateMask(); }

void SwipeOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && onTouchOutside) onTouchOutside();
}

void SwipeOverlay::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void SwipeOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void SwipeOverlay::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void SwipeOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace tolvane::ui
