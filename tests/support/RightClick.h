#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace tolvane::testsupport {

// A right click where the pointer is: the window sends the context menu
// request to the widget under it, and on up until one takes it.
inline void rightClick(QWidget* widget) {
    ASSERT_TRUE(widget);
    const QPoint at = widget->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

}  // namespace tolvane::testsupport
