#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace tolvane::testsupport {

// Presses and releases a key on a window the way the keyboard does: through
// the window system, to whatever holds the focus (the window itself when
// nothing does), shortcut negotiation included.
inline void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_TRUE(window && window->windowHandle());
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// Shows the window and waits until it is the active one, so that focus and Tab work offscreen.
inline void activate(QWidget* window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

}  // namespace tolvane::testsupport
