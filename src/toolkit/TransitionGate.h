#pragma once

class QAbstractAnimation;
class QEvent;
class QWidget;

namespace tolvane::toolkit {

// Input while the screens change, as a phone handles it; one gate per window,
// told by everything that moves a screen or a sheet over it (a screen
// presented, dismissed, pushed or popped; an action sheet or a menu coming or
// going), and asked by the pointer and the keys alike.
//
// While something moves, the window ignores the pointer (buttons and wheel)
// and the keys. The second click of a double click whose first click moved
// something is ignored too, even when it comes after the move is over: it was
// aimed at what has gone. So a button that closes its screen acts once, and a
// double click on it never reaches the screen revealed underneath; nor does a
// double click on a button that opens a screen reach the new screen. A gesture
// is ignored or delivered whole (press, moves, double click, release): one
// begun before a move ends where it began.
class TransitionGate {
public:
    // The gate of the window a widget is in; null outside the program's windows.
    static TransitionGate* of(const QWidget* widget);

    // Something moves now; `animation` runs the move (null when it lands at
    // once) and input is ignored until it stops or goes.
    void moves(QAbstractAnimation* animation);

    // Whether a move is running.
    bool changing() const { return running_ > 0; }

    // For the window: whether the pointer event it received (on its native
    // window, before any widget) is to be ignored.
    bool ignoresPointer(const QEvent* event);
    // Whether a key is to be ignored.
    bool ignoresKey() const { return changing(); }

private:
    int running_ = 0;               // moves under way
    unsigned moves_ = 0;            // moves so far
    unsigned movesAtPress_ = 0;     // ... when the last gesture began
    bool ignoringGesture_ = false;  // the gesture under way is ignored
};

}  // namespace tolvane::toolkit
