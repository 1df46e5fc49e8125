#include "toolkit/TransitionGate.h"

#include <QAbstractAnimation>
#include <QMouseEvent>
#include <memory>

namespace tolvane::toolkit::TransitionGate {

namespace {

struct Gate {
    int running = 0;               // changes of screens under way
    unsigned changes = 0;          // changes of screens so far
    unsigned changesAtPress = 0;   // ... when the last gesture began
    bool ignoringGesture = false;  // the gesture under way is ignored
};

Gate& gate() {
    static Gate instance;
    return instance;
}

}  // namespace

void screensChange(QAbstractAnimation* animation) {
    Gate& g = gate();
    ++g.changes;
    if (!animation) return;
    ++g.running;
    // Over when the animation finishes, or when it goes with its target unfinished.
    auto over = std::make_shared<bool>(false);
    auto end = [over] {
        if (*over) return;
        *over = true;
        --gate().running;
    };
    QObject::connect(animation, &QAbstractAnimation::finished, end);
    QObject::connect(animation, &QObject::destroyed, end);
}

bool changing() { return gate().running > 0; }

bool ignores(const QEvent* event) {
    Gate& g = gate();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<const QMouseEvent*>(event);
        if (press->buttons() != press->button()) return g.ignoringGesture;  // another button of the same gesture
        // Qt marks the press that makes a double click with the previous press;
        // when the screens changed in between, that press was on another screen.
        const bool secondOfDouble = press->flags().testFlag(Qt::MouseEventCreatedDoubleClick);
        const bool changedSinceLastPress = g.changesAtPress != g.changes;
        g.changesAtPress = g.changes;
        g.ignoringGesture = changing() || (secondOfDouble && changedSinceLastPress);
        return g.ignoringGesture;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return g.ignoringGesture;
    case QEvent::MouseButtonRelease: {
        const bool ignored = g.ignoringGesture;
        if (static_cast<const QMouseEvent*>(event)->buttons() == Qt::NoButton) g.ignoringGesture = false;
        return ignored;
    }
    case QEvent::Wheel: return changing();
    default: return false;
    }
}

}  // namespace tolvane::toolkit::TransitionGate
