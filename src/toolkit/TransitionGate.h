#pragma once

class QAbstractAnimation;
class QEvent;

namespace tolvane::toolkit {

// Pointer input while the screens change, as a phone handles it. While a
// screen is being presented, dismissed, pushed or popped, the window ignores
// the pointer (buttons and wheel). The second click of a double click whose
// first click changed the screens is ignored too, even when it comes after the
// change is over: it was aimed at a screen that has gone. So a button that
// closes its screen acts once, and a double click on it never reaches the
// screen revealed underneath; nor does a double click on a button that opens a
// screen reach the new screen. A gesture is ignored or delivered whole (press,
// moves, double click, release): one begun before a change ends where it began.
namespace TransitionGate {

// The screens change now; `animation` runs the change (null when it lands at
// once) and the pointer is ignored until it stops or goes.
void screensChange(QAbstractAnimation* animation);

// Whether a change of screens is running.
bool changing();

// For the window: whether the event it received (on its native window, before
// any widget) is to be ignored.
bool ignores(const QEvent* event);

}  // namespace TransitionGate
}  // namespace tolvane::toolkit
