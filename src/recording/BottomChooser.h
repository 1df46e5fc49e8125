#pragma once

#include <QRect>
#include <QWidget>

namespace tolvane::toolkit {
class Button;
}

namespace tolvane::recording {

// The look the bottom choosers share: a white panel with "确定" at the top
// right and the wheels below it. The opener gives the frame (kHeight tall to
// show it all) and adds the chooser to its view.
class BottomChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 260;

protected:
    BottomChooser(const QRect& frame, QWidget* parent);

    // Where the wheels go, under the button row.
    static QRect pickerFrame() { return QRect(0, 44, 320, 216); }
    // What "确定" does.
    virtual void confirm() = 0;

private:
    toolkit::Button* confirmButton_;
};

}  // namespace tolvane::recording
