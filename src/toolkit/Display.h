#pragma once

#include <QSize>

namespace tolvane::toolkit {

// The phone display the window stands in for. Layout is given in points for a
// display 320 points wide; some screens choose between two heights, the larger
// one applying to the 640 × 1136 pixel mode (the default). The shorter 640 × 960
// mode is chosen with TOLVANE_DISPLAY=640x960 or setMode().
class Display {
public:
    enum class Mode { Tall, Short };

    static Mode mode();
    static void setMode(Mode mode);
    // "The display's current mode is 640 by 1136 pixels".
    static bool isTall() { return mode() == Mode::Tall; }
    // The window in points: 320 × 568 or 320 × 480.
    static QSize size();
    // The status bar across the top of the window.
    static constexpr int kStatusBarHeight = 20;
    static constexpr int kNavigationBarHeight = 44;
};

}  // namespace tolvane::toolkit
