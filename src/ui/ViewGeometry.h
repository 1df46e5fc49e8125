#pragma once

#include <QPoint>
#include <QWidget>

// Reading and changing one part of a view's frame at a time.
namespace tolvane::ui {

inline int x(const QWidget* view) { return view->x(); }
inline int y(const QWidget* view) { return view->y(); }
inline int width(const QWidget* view) { return view->width(); }
inline int height(const QWidget* view) { return view->height(); }
inline int endX(const QWidget* view) { return view->x() + view->width(); }
inline int endY(const QWidget* view) { return view->y() + view->height(); }

void horizonMove(QWidget* view, int dx);
void verticalMove(QWidget* view, int dy);
void setWidth(QWidget* view, int width);
void setHeight(QWidget* view, int height);
void setOriginX(QWidget* view, int x);
void setOriginY(QWidget* view, int y);
void setOriginWithX(QWidget* view, int x, int y);
// Moves every direct subview by the same offset.
void subViewOffset(QWidget* view, const QPoint& offset);
// Removes and destroys the direct subviews, last first; image views let go of
// their image before they go.
void removeAllSubviews(QWidget* view);

}  // namespace tolvane::ui
