#pragma once

#include <QRect>
#include <QWidget>

namespace tolvane::toolkit {
class Button;
class PickerView;
}  // namespace tolvane::toolkit

namespace tolvane::recording {

// The look the bottom choosers share: a white panel with "确定" at the top
// right and the wheels below it. The opener gives the frame (kHeight tall to
// show it all) and adds the chooser to its view.
class BottomChooser : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 260;

    // Opened from the keyboard: the first wheel is framed, ready for the arrows.
    void takeKeyboard();

protected:
    BottomChooser(const QRect& frame, QWidget* parent);

    // Where the wheels go, under the button row.
    static QRect pickerFrame() { return QRect(0, 44, 320, 216); }
    // What "确定" does.
    virtual void confirm() = 0;

private:
    // The keyboard's wheel: turned by rows, or another one chosen.
    toolkit::PickerView* wheels() const;
    void turnKeyboardWheel(int rows);
    void moveKeyboardWheel(int step);

    toolkit::Button* confirmButton_;
};

}  // namespace tolvane::recording
