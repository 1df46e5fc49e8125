/*
 * Moves or resizes a widget one part of its frame at a time, keeping the rest as it is. The last
 * two helpers act only on direct children.
 */
#include "ui/ViewGeometry.h"

#include <QLabel>

namespace tolvane::ui {

void horizonMove(QWidget* view, int dx) { view->move(view->x() + dx, view->y()); }
void verticalMove(QWidget* view, int dy) { view->move(view->x(), view->y() + dy); }
void setWidth(QWidget* view, int width) { view->resize(width, view->height()); }
void setHeight(QWidget* view, int height) { view->resize(view->width(), height); }
void setOriginX(QWidget* view, int x) { view->move(x, view->y()); }
void setOriginY(QWidget* view, int y) { view->move(view->x(), y); }
void setOriginWithX(QWidget* view, int x, int y) { view->move(x, y); }

void subViewOffset(QWidget* view, const QPoint& offset) {
    // The children are listed before any move, so moving them does not affect the loop.
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->move(child->pos() + offset);
}

void removeAllSubviews(QWidget* view) {
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // The list is a copy, so deleting a child, which also removes it from the parent, does not
    // disturb the iteration.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (auto* image = qobject_cast<QLabel*>(*it)) image->clear();
        delete *it;
    }
}

}  // namespace tolvane::ui
