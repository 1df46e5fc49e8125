#include "recording/MOVADatePicker.h"

#include <chrono>

#include "model/REDIDuvoRozezud.h"

namespace tolvane::recording {

namespace {
constexpr int kMinuteInterval = 30;
}

MOVADatePicker::MOVADatePicker(const QRect& frame, QWidget* parent)
    : MOVABottomChooser(frame, parent), datePicker_(new toolkit::DatePicker(this)) {
    datePicker_->setGeometry(pickerFrame());
    const QDateTime now = QDateTime::currentDateTime();
    datePicker_->setMaximumDate(now);
    datePicker_->setDate(now);
    setDatePickerMode(toolkit::DatePicker::Mode::Date);
}

void MOVADatePicker::setDatePickerMode(toolkit::DatePicker::Mode mode) {
    datePicker_->setMode(mode);
    datePicker_->setMinuteInterval(kMinuteInterval);
}

void MOVADatePicker::showEvent(QShowEvent*) {
    // The opener keeps this chooser for later; shown again on a later day, the
    // limit moves up to that day, so today can always be chosen and tomorrow never.
    datePicker_->setMaximumDate(QDateTime::currentDateTime());
}

void MOVADatePicker::confirm() {
    hide();
    const model::Moment date{std::chrono::seconds{datePicker_->date().toSecsSinceEpoch()}};
    const std::string text =
        model::REDIDuvoRozezud::convertToDateTextFrom(date, model::REDIDuvoRozezud::kIsoDatePattern);
    if (delegate_) delegate_->didSelectDatePicker(text, date, this);
}

}  // namespace tolvane::recording
