/*
 * An event filter on the target drives a single-shot timer. A left press starts it, and moving
 * more than kAllowableMovement (Manhattan distance) from the press point or releasing stops it.
 * Its timeout marks the press as fired and emits recognized().
 */
#include "toolkit/LongPress.h"

#include <QMouseEvent>
#include <QWidget>

namespace tolvane::toolkit {

LongPress::LongPress(QWidget* target) : QObject(target) {
    timer_.setSingleShot(true);
    timer_.setInterval(kMinimumPressMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        fired_ = true;
        Q_EMIT recognized();
    });
    target->installEventFilter(this);
}

bool LongPress::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) break;
        origin_ = press->position().toPoint();
        fired_ = false;
        timer_.start();
        break;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (timer_.isActive() && (move->position().toPoint() - origin_).manhattanLength() > kAllowableMovement)
            timer_.stop();
        break;
    }
    case QEvent::MouseButtonRelease:
        timer_.stop();
        if (fired_) {
            fired_ = false;
            // Swallowing the release of a fired press keeps the target from seeing a click;
            // presses and moves are always passed on.
            return true;
        }
        break;
    default: break;
    }
    return false;
}

}  // namespace tolvane::toolkit
