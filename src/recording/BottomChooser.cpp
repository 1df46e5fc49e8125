/*
 * Builds the panel that the bottom choosers share: a "确定" button at the right of the 44-point top
 * row, and keyboard commands. The button and Return call the subclass's confirm(). The arrow keys
 * look up the subclass's PickerView child each time they are pressed, so they also reach a wheel
 * added after this constructor. They do nothing when there is no wheel or it has no components.
 */
#include "recording/BottomChooser.h"

#include <algorithm>

#include "toolkit/Button.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/PickerView.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::recording {

BottomChooser::BottomChooser(const QRect& frame, QWidget* parent)
    : QWidget(parent), confirmButton_(new toolkit::Button(this)) {
    setGeometry(frame);
    ui::ViewHelpers::setBackgroundColor(this, Qt::white);

    confirmButton_->setGeometry(260, 0, 60, 44);
    confirmButton_->setText(tr("确定"));
    confirmButton_->setTitleColor(toolkit::rgb(0x484850));
    confirmButton_->setFont(toolkit::systemFont(16));
    connect(confirmButton_, &toolkit::Button::clicked, this, [this] { confirm(); });
    // Escape puts the chooser away without choosing, as a tap elsewhere on the
    // screen does; Up and Down turn the framed wheel, Left and Right pick the
    // wheel, Return is "确定".
    toolkit::KeyCommands& keys = toolkit::KeyCommands::of(this);
    keys.add(Qt::Key_Escape, [this] { hide(); });
    keys.add(Qt::Key_Return, [this] { confirm(); });
    keys.add(Qt::Key_Up, [this] { turnKeyboardWheel(-1); });
    keys.add(Qt::Key_Down, [this] { turnKeyboardWheel(1); });
    keys.add(Qt::Key_Left, [this] { moveKeyboardWheel(-1); });
    keys.add(Qt::Key_Right, [this] { moveKeyboardWheel(1); });
}

void BottomChooser::takeKeyboard() {
    if (toolkit::PickerView* picker = wheels()) picker->setKeyboardComponent(0);
}

// findChild gives the first PickerView child; with none, every arrow handler returns early.
toolkit::PickerView* BottomChooser::wheels() const { return findChild<toolkit::PickerView*>(); }

void BottomChooser::turnKeyboardWheel(int rows) {
    toolkit::PickerView* picker = wheels();
    if (!picker || picker->numberOfComponents() == 0) return;
    // A keyboard component below zero means no wheel is framed yet, so the first one is framed
    // before it turns.
    if (picker->keyboardComponent() < 0) picker->setKeyboardComponent(0);
    picker->turnBy(picker->keyboardComponent(), rows);
}

void BottomChooser::moveKeyboardWheel(int step) {
    toolkit::PickerView* picker = wheels();
    if (!picker || picker->numberOfComponents() == 0) return;
    const int last = picker->numberOfComponents() - 1;
    // Clamped to the wheels that exist: with three wheels, Right on the third stays on it and Left
    // on the first stays on the first.
    picker->setKeyboardComponent(std::clamp(picker->keyboardComponent() + step, 0, last));
}

}  // namespace tolvane::recording
