#include "toolkit/PanGesture.h"

#include <QMouseEvent>
#include <cmath>

namespace tolvane::toolkit {

namespace {
constexpr double kFarAway = 50000;
}  // namespace

PanGesture::PanGesture(QWidget* target) : QObject(target), target_(target) { target->installEventFilter(this); }

QPointF PanGesture::location() const { return target_ ? target_->mapFromGlobal(global_) : QPointF(); }

void PanGesture::step(QPointF global, quint64 timestamp) {
    // Events of the same instant (or out of order) leave the velocity as it was.
    if (timestamp > timestamp_) velocity_ = (global - global_) * 1000.0 / static_cast<double>(timestamp - timestamp_);
    global_ = global;
    timestamp_ = timestamp;
}

bool PanGesture::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);

    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton) return false;
        state_ = State::Possible;
        pressGlobal_ = global_ = mouse->globalPosition();
        timestamp_ = mouse->timestamp();
        velocity_ = {};
        // The press goes on to whoever takes it (the list highlights the row).
        return false;
    case QEvent::MouseMove: {
        if (!(mouse->buttons() & Qt::LeftButton)) return false;
        if (state_ == State::Possible) {
            step(mouse->globalPosition(), mouse->timestamp());
            const QPointF moved = translation();
            if (std::hypot(moved.x(), moved.y()) < kStartDistance) return false;
            if (shouldBegin && !shouldBegin(moved)) {
                state_ = State::Failed;
                return false;
            }
            state_ = State::Began;
            Q_EMIT stateChanged(state_);
            event->accept();
            return true;
        }
        if (!isActive()) return false;
        step(mouse->globalPosition(), mouse->timestamp());
        state_ = State::Changed;
        Q_EMIT stateChanged(state_);
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (mouse->button() != Qt::LeftButton) return false;
        if (!isActive()) {
            state_ = State::Failed;
            return false;
        }
        // A list that takes over the pointer tells the row with a release of its
        // own making, far off screen: the pan is cancelled, not moved there.
        state_ = std::abs(mouse->globalPosition().x()) > kFarAway || std::abs(mouse->globalPosition().y()) > kFarAway
                     ? State::Cancelled
                     : State::Ended;
        Q_EMIT stateChanged(state_);
        event->accept();
        return true;
    }
    default: return false;
    }
}

}  // namespace tolvane::toolkit
