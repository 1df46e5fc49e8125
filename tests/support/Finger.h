#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

namespace tolvane::test_support {

// The pointer as a person uses it, delivered the way the window delivers it:
// a press goes to the deepest widget under the point and, while the button is
// held, moves and the release go to that same widget. Points are in the
// coordinates of `surface`.
class Finger {
public:
    explicit Finger(QWidget* surface) : surface_(surface) {}

    void press(QPoint at) {
        at_ = at;
        QWidget* under = surface_->childAt(at);
        grabber_ = under ? under : surface_;
        QTest::mousePress(grabber_, Qt::LeftButton, {}, local(at));
    }

    // Moves in small steps, as a hand does.
    void moveTo(QPoint to, int steps = 8) {
        const QPoint from = at_;
        for (int i = 1; i <= steps; ++i) {
            at_ = from + (to - from) * i / steps;
            if (grabber_) QTest::mouseMove(grabber_, local(at_));
        }
    }

    void release() {
        if (grabber_) QTest::mouseRelease(grabber_, Qt::LeftButton, {}, local(at_));
        grabber_ = nullptr;
    }

    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(to);
        release();
    }

    void tap(QPoint at) {
        press(at);
        release();
    }

    // Turns the wheel by notches (positive: towards the top of the content). The
    // event goes to the widget under the point and up until one takes it.
    void wheel(QPoint at, int notches) {
        QWidget* under = surface_->childAt(at);
        for (QWidget* target = under ? under : surface_; target; target = target->parentWidget()) {
            const QPointF position = local(at, target);
            QWheelEvent event(position, target->mapToGlobal(position), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            event.ignore();
            QApplication::sendEvent(target, &event);
            if (event.isAccepted() || target == surface_) break;
        }
    }

private:
    QPoint local(QPoint at, QWidget* target = nullptr) const {
        target = target ? target : grabber_.data();
        return target == surface_ ? at : target->mapFrom(surface_, at);
    }

    QWidget* surface_;
    QPointer<QWidget> grabber_;
    QPoint at_;
};

}  // namespace tolvane::test_support
