/*
 * Wraps Qt animations behind one process-wide switch. When it is off, or the duration is not
 * positive, each call applies the final value and runs the completion before returning null, so
 * callers must accept a null animation. Running animations use an ease-in-out curve, are parented
 * to the target or owner, and delete themselves when they stop.
 */
#include "toolkit/Animation.h"

#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <cstdlib>
#include <cstring>

namespace tolvane::toolkit::Animation {

namespace {

bool& flag() {
    // Read from the environment once, on first use; only the exact value "0" turns animations off,
    // and setEnabled overrides it afterwards.
    static bool on = [] {
        const char* setting = std::getenv("TOLVANE_ANIMATIONS");
        return !(setting && std::strcmp(setting, "0") == 0);
    }();
    return on;
}

}  // namespace

bool enabled() { return flag(); }
void setEnabled(bool on) { flag() = on; }

QAbstractAnimation* animate(QObject* target, const QByteArray& property, const QVariant& end, double seconds,
                            std::function<void()> done) {
    if (!enabled() || seconds <= 0) {
        target->setProperty(property.constData(), end);
        if (done) done();
        return nullptr;
    }
    auto* animation = new QPropertyAnimation(target, property, target);
    // Seconds become milliseconds: 0.3 gives 300.
    animation->setDuration(static_cast<int>(seconds * 1000));
    animation->setEndValue(end);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // With target as context, the completion is dropped if the target is destroyed first.
    if (done) QObject::connect(animation, &QAbstractAnimation::finished, target, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

QAbstractAnimation* run(QObject* owner, double seconds, std::function<void(double)> step,
                        std::function<void()> done) {
    if (!enabled() || seconds <= 0) {
        step(1.0);
        if (done) done();
        return nullptr;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(static_cast<int>(seconds * 1000));
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step = std::move(step)](const QVariant& value) { step(value.toDouble()); });
    if (done) QObject::connect(animation, &QAbstractAnimation::finished, owner, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

}  // namespace tolvane::toolkit::Animation
