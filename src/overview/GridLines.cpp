/*
 * Paints a grid's hairlines as filled rectangles on a widget that covers its parent, ignores the
 * mouse and draws no background, so what lies below shows through.
 */
#include "overview/GridLines.h"

#include <QPaintEvent>
#include <QPainter>

namespace tolvane::overview {

GridLines::GridLines(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(parent->rect());
}

void GridLines::setLines(std::vector<Line> lines) {
    lines_ = std::move(lines);
    update();
}

void GridLines::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dirty = event->rect();
    // Only lines crossing the repainted area are filled.
    for (const Line& line : lines_)
        if (line.frame.intersects(dirty)) painter.fillRect(line.frame, line.color);
}

}  // namespace tolvane::overview
