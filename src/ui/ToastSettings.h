#pragma once

#include <QPoint>

namespace tolvane::ui {

// What a new toast starts from: one shared set, made on first use, that each
// toast copies unless it is given its own values.
class ToastSettings {
public:
    static ToastSettings& shared();

    int duration = 1000;    // milliseconds on screen before fading
    int gravity = 1000003;  // centre
    QPoint postition;       // used when the gravity is neither top, bottom nor centre
};

}  // namespace tolvane::ui
