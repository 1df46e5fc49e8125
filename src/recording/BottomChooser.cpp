#include "recording/BottomChooser.h"

#include "toolkit/Button.h"
#include "toolkit/KeyCommands.h"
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
    // Escape puts the chooser away without choosing, as a tap elsewhere on the screen does.
    toolkit::KeyCommands::of(this).add(Qt::Key_Escape, [this] { hide(); });
}

}  // namespace tolvane::recording
