#pragma once

#include <QPointer>
#include <QTest>
#include <QWidget>

namespace tolvane::testsupport {

// The pointer as a hand moves it, with time: every event carries a timestamp
// `ms` after the previous one, so whatever reads speeds from the events (swipe
// rows, flicks) sees the hand's pace. Events go where the window would send
// them: the press to the deepest widget under the point (overlays and masks
// included), the moves and the release to that same widget. Points are in the
// coordinates of `surface`.
class TimedFinger {
public:
    explicit TimedFinger(QWidget* surface) : surface_(surface) {}

    void press(QPoint at, int ms = 50) {
        at_ = at;
        QWidget* under = surface_->childAt(at);
        grabber_ = under ? under : surface_;
        QTest::mousePress(grabber_, Qt::LeftButton, {}, local(), ms);
    }

    // One step of a drag, `by` points over `ms` milliseconds.
    void step(QPoint by, int ms) {
        at_ += by;
        if (grabber_) QTest::mouseMove(grabber_, local(), ms);
    }

    void release(int ms = 1) {
        if (grabber_) QTest::mouseRelease(grabber_, Qt::LeftButton, {}, local(), ms);
        grabber_ = nullptr;
    }

    // A press, `count` equal steps and a release.
    void drag(QPoint from, QPoint by, int count, int ms) {
        press(from);
        for (int i = 0; i < count; ++i) step(by, ms);
        release();
    }

    void tap(QPoint at) {
        press(at);
        release(80);
    }

    QWidget* grabber() const { return grabber_; }

private:
    QPoint local() const { return grabber_ == surface_ ? at_ : grabber_->mapFrom(surface_, at_); }

    QWidget* surface_;
    QPointer<QWidget> grabber_;
    QPoint at_;
};

}  // namespace tolvane::testsupport
