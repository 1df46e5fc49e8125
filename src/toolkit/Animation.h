#pragma once

#include <QAbstractAnimation>
#include <QByteArray>
#include <QObject>
#include <QVariant>
#include <functional>

namespace tolvane::toolkit {

// View animations. Tests and benchmarks switch them off (TOLVANE_ANIMATIONS=0 or
// setEnabled(false)): every change then lands at once, completion included.
namespace Animation {

bool enabled();
void setEnabled(bool on);

// Animates a Qt property of `target` to `end` over `seconds`, then runs `done`.
// Returns the running animation, or null when the change landed at once.
QAbstractAnimation* animate(QObject* target, const QByteArray& property, const QVariant& end, double seconds,
                            std::function<void()> done = {});

// Runs `step` with progress from 0 to 1 over `seconds` (once with 1 when animations are off).
// Returns the running animation, or null when the change landed at once.
QAbstractAnimation* run(QObject* owner, double seconds, std::function<void(double)> step,
                        std::function<void()> done = {});

}  // namespace Animation
}  // namespace tolvane::toolkit
