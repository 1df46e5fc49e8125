#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tolvane::testsupport {

// The pointer as the window system delivers it: every press, move and release
// enters at the native window, as from the X server, and Qt finds the widget
// under it, tells a double click from two clicks by the events' times and
// places, and sends the second press of a double click as a double click.
// The events carry the hand's time: `wait` moves it on by as much as it lets
// the event loop (and the animations) run, so Qt sees the hand's pace even
// when a loaded machine stretches the wait. Points are in the coordinates of
// the (shown) top-level widget.
class SystemPointer {
public:
    explicit SystemPointer(QWidget* window) : window_(window) {
        // No double click with whatever came before.
        QTest::lastMouseTimestamp += 10 * QTest::mouseDoubleClickInterval;
    }

    void press(QPoint at) {
        at_ = at;
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    }
    void moveTo(QPoint to) {
        at_ = to;
        send(QEvent::MouseMove, Qt::NoButton, held_ ? Qt::LeftButton : Qt::NoButton);
    }
    void release() { send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton); }

    // A click as xdotool makes it: the press and at once the release.
    void click(QPoint at) {
        press(at);
        release();
    }
    // Two clicks `gapMs` apart, as `xdotool click --repeat 2 --delay gapMs 1`.
    void doubleClick(QPoint at, int gapMs = 150) {
        click(at);
        wait(gapMs);
        click(at);
    }
    void click(QWidget* widget) { click(centreOf(widget)); }
    void doubleClick(QWidget* widget, int gapMs = 150) { doubleClick(centreOf(widget), gapMs); }

    // Lets `ms` milliseconds pass, the event loop running.
    void wait(int ms) {
        QTest::lastMouseTimestamp += ms;
        QTest::qWait(ms);
    }

    QPoint centreOf(QWidget* widget) const { return widget->mapTo(window_, widget->rect().center()); }

private:
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
        held_ = buttons != Qt::NoButton;
        QWindow* native = window_->windowHandle();
        ++QTest::lastMouseTimestamp;
        qt_handleMouseEvent(native, at_, native->mapToGlobal(at_), buttons, button, type, Qt::NoModifier,
                            QTest::lastMouseTimestamp);
        QCoreApplication::processEvents();
    }

    QWidget* window_;
    QPoint at_;
    bool held_ = false;
};

}  // namespace tolvane::testsupport
