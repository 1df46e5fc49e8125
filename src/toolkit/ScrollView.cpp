/*
 * Scrolls a child content widget by placing it at minus the offset, and reports every real change
 * through didScroll. An application-wide event filter follows left-button presses, moves and
 * releases aimed at the view or any widget inside it. A move past the drag distance settles the
 * direction once: either the view declines the press or it takes over the drag and cancels the
 * press in the inner widget. Releasing springs the content back into range. Animations and the
 * wheel share scrollGeneration_; each new press, drag, wheel turn or animation bumps it, so any
 * earlier animation's later steps do nothing.
 */
#include "toolkit/ScrollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "toolkit/Animation.h"
#include "toolkit/PressCancel.h"

namespace tolvane::toolkit {

namespace {
// Length of an animated offset change and of the spring back after a drag.
constexpr double kSettleSeconds = 0.3;
// One wheel notch moves the content by about half a grid column.
constexpr double kWheelStep = 40;
}  // namespace

// The content widget is a child of the view, so Qt deletes it with the view.
ScrollView::ScrollView(QWidget* parent) : QWidget(parent), content_(new QWidget(this)) {
    // Whatever lies outside the frame stays unseen.
    setAttribute(Qt::WA_NoSystemBackground);
    // A drag that starts on a widget of the content still scrolls, so the view
    // watches the pointer on its way to any widget inside it.
    qApp->installEventFilter(this);
}

// Unhooks the application-wide filter so no further events reach a destroyed view.
ScrollView::~ScrollView() { qApp->removeEventFilter(this); }

void ScrollView::setContentSize(const QSize& size) {
    contentSize_ = size;
    content_->resize(size);
    // Outside a drag, shrinking content pulls the offset back in range: content 500 tall in a 300
    // frame at offset 200 becomes 400 tall, the maximum drops to 100, and the offset to 100.
    if (!dragging_) applyOffset(clamped(offset_));
}

QPoint ScrollView::maximumOffset() const {
    // For example, content 800×300 in a 320×300 frame gives (480, 0): sideways scrolling only.
    return QPoint(std::max(0, contentSize_.width() - width()), std::max(0, contentSize_.height() - height()));
}

QPoint ScrollView::clamped(QPoint offset) const {
    const QPoint most = maximumOffset();
    return QPoint(std::clamp(offset.x(), 0, most.x()), std::clamp(offset.y(), 0, most.y()));
}

// The content is placed even when the offset is unchanged; the signal goes out only for a real
// change.
void ScrollView::applyOffset(QPoint offset) {
    content_->move(-offset);
    if (offset == offset_) return;
    offset_ = offset;
    Q_EMIT didScroll(offset_);
}

void ScrollView::setContentOffset(QPoint offset, bool animated) {
    // Bumping the generation stops whatever animation ran before; each step places the content at
    // from plus p of the way, so p of 0.5 from (0,0) to (0,100) gives (0,50).
    const unsigned generation = ++scrollGeneration_;
    const QPoint from = offset_;
    Animation::run(this, animated ? kSettleSeconds : 0, [this, generation, from, offset](double p) {
        // A newer press, drag, wheel turn or scroll has taken over; this animation no longer moves
        // the content.
        if (generation != scrollGeneration_) return;
        applyOffset(from + QPointF(offset - from).toPoint() * p);
    });
}

// ---- the pointer ---------------------------------------------------------------

QPointF ScrollView::resisted(QPointF raw) const {
    const QPoint most = maximumOffset();
    auto along = [this](double value, int high) {
        if (value >= 0 && value <= high) return value;
        if (!bounces_) return std::clamp(value, 0.0, static_cast<double>(high));
        return value < 0 ? value * kEdgeResistance : high + (value - high) * kEdgeResistance;
    };
    // An axis the content fits along does not move at all.
    return QPointF(scrollsHorizontally() ? along(raw.x(), most.x()) : 0,
                   scrollsVertically() ? along(raw.y(), most.y()) : 0);
}

// Only a drag's moves and its closing release are consumed, so the widgets inside never see them;
// presses always pass on.
bool ScrollView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events for widgets outside the view are left alone.
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton) return false;
        // The same press travels up from the widget under the pointer to the view.
        if (tracking_ && mouse->timestamp() == pressTimestamp_ && mouse->globalPosition() == pressGlobal_) return false;
        tracking_ = true;
        declined_ = false;
        dragging_ = false;
        pressGlobal_ = mouse->globalPosition();
        pressTimestamp_ = mouse->timestamp();
        // Held in a QPointer, so it reads as null if that widget is deleted before a drag begins.
        pressReceiver_ = widget;
        // A finger on moving content stops it.
        ++scrollGeneration_;
        // The press is never consumed, so a button inside still goes down under the finger.
        return false;
    case QEvent::MouseMove: {
        // Once declined, the rest of this press's moves go straight to the widget beneath.
        if (!tracking_ || declined_ || !(mouse->buttons() & Qt::LeftButton)) return false;
        if (!dragging_) {
            const QPointF moved = mouse->globalPosition() - pressGlobal_;
            const double across = std::abs(moved.x()), down = std::abs(moved.y());
            // A move of (6, 8) is still under the 10-pixel threshold on both axes and changes
            // nothing.
            if (std::max(across, down) < kDragStartDistance) return false;
            // The direction is settled once, by the first clear movement.
            const bool ours =
                scrollEnabled_ && ((across > down && scrollsHorizontally()) || (down > across && scrollsVertically()));
            if (!ours) {
                declined_ = true;
                return false;
            }
            beginDrag();
        }
        dragTo(mouse->globalPosition());
        // Consumed, so the widget the press landed on does not follow the drag.
        return true;
    }
    case QEvent::MouseButtonRelease:
        // cancelling_ is set while cancelPress sends its synthetic release; that release passes
        // through here without ending the tracking.
        if (cancelling_ || !tracking_ || mouse->button() != Qt::LeftButton) return false;
        tracking_ = false;
        // A press that never turned into a drag passes its release on as an ordinary click.
        if (!dragging_) return false;
        dragging_ = false;
        springBack();
        return true;
    default: return false;
    }
}

// The offset at the drag's start is the baseline every later move is measured from.
void ScrollView::beginDrag() {
    dragging_ = true;
    ++scrollGeneration_;
    dragStartOffset_ = offset_;
    // The widget that took the press is told the press went away, so it will not fire when the
    // finger lifts; a press on the view itself needs no such release.
    if (pressReceiver_ && pressReceiver_ != this) {
        cancelling_ = true;
        cancelPress(pressReceiver_);
        cancelling_ = false;
    }
}

void ScrollView::dragTo(QPointF pointer) {
    // The content follows the finger: moving the pointer down 30 from the press gives an offset 30
    // smaller than at the start.
    const QPointF raw = QPointF(dragStartOffset_) - (pointer - pressGlobal_);
    applyOffset(resisted(raw).toPoint());
}

void ScrollView::springBack() {
    // The nearest in-range offset; when the drag ended inside the range there is nothing to
    // animate.
    const QPoint target = clamped(offset_);
    if (target == offset_) return;
    const unsigned generation = ++scrollGeneration_;
    const QPoint from = offset_;
    Animation::run(this, kSettleSeconds, [this, generation, from, target](double p) {
        if (generation == scrollGeneration_) applyOffset(from + QPointF(target - from).toPoint() * p);
    });
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    // A wheel turned sideways, or turned with Shift held, scrolls sideways.
    QPointF delta = !event->pixelDelta().isNull() ? QPointF(event->pixelDelta())
                                                  : QPointF(event->angleDelta()) / 120.0 * kWheelStep;
    // Shift swaps the axes, so a vertical wheel turns into sideways scrolling.
    if (event->modifiers() & Qt::ShiftModifier) delta = QPointF(delta.y(), delta.x());
    if (!scrollsVertically()) delta.setY(0);
    if (!scrollsHorizontally()) delta.setX(0);
    // An ignored wheel event is passed on to the parent widget in Qt, so a view that cannot scroll
    // this way leaves the turn to what lies around it.
    if (!scrollEnabled_ || dragging_ || delta.isNull()) {
        event->ignore();
        return;
    }
    // The wheel stops any running animation before it moves the content.
    ++scrollGeneration_;
    // Unlike a drag, the wheel never carries the content past its edges.
    applyOffset(clamped(offset_ - delta.toPoint()));
    event->accept();
}

// A new frame size changes the maximum offset, so the offset is pulled back into range unless a
// drag is under way.
void ScrollView::resizeEvent(QResizeEvent*) {
    if (!dragging_) applyOffset(clamped(offset_));
}

}  // namespace tolvane::toolkit
