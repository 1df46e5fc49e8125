#include "toolkit/TransitionGate.h"

#include <QAbstractAnimation>
#include <QMouseEvent>
#include <QPointer>
#include <memory>

#include "toolkit/Window.h"

namespace tolvane::toolkit {

TransitionGate* TransitionGate::of(const QWidget* widget) {
    auto* window = widget ? qobject_cast<Window*>(widget->window()) : nullptr;
    return window ? &window->transitionGate() : nullptr;
}

void TransitionGate::moves(QAbstractAnimation* animation) {
    ++moves_;
    if (!animation) return;
    ++running_;
    // Over when the animation finishes, or when it goes with its target unfinished.
    auto over = std::make_shared<bool>(false);
    auto end = [this, over] {
        if (*over) return;
        *over = true;
        --running_;
    };
    QObject::connect(animation, &QAbstractAnimation::finished, end);
    QObject::connect(animation, &QObject::destroyed, end);
}

bool TransitionGate::ignoresPointer(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<const QMouseEvent*>(event);
        if (press->buttons() != press->button()) return ignoringGesture_;  // another button of the same gesture
        // Qt marks the press that makes a double click with the previous press;
        // when something moved in between, that press was aimed at what has gone.
        const bool secondOfDouble = press->flags().testFlag(Qt::MouseEventCreatedDoubleClick);
        const bool movedSinceLastPress = movesAtPress_ != moves_;
        movesAtPress_ = moves_;
        ignoringGesture_ = changing() || (secondOfDouble && movedSinceLastPress);
        return ignoringGesture_;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return ignoringGesture_;
    case QEvent::MouseButtonRelease: {
        const bool ignored = ignoringGesture_;
        if (static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton) ignoringGesture_ = false;
        return ignored;
    }
    case QEvent::Wheel: return changing();
    default: return false;
    }
}

}  // namespace tolvane::toolkit
