#include "recording/BottomChooser.h"

#include "toolkit/Button.h"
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
}

}  // namespace tolvane::recording
