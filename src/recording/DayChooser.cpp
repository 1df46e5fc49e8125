#include "recording/DayChooser.h"

#include <chrono>

#include "model/Calendar.h"

namespace tolvane::recording {

namespace {
constexpr int kMinuteInterval = 30;
}

DayChooser::DayChooser(const QRect& frame, QWidget* parent)
    : BottomChooser(frame, parent), dayChooser_(new toolkit::DatePicker(this)) {
    dayChooser_->setGeometry(pickerFrame());
    const QDateTime now = QDateTime::currentDateTime();
    dayChooser_->setMaximumDate(now);
    dayChooser_->setDate(now);
    setDatePickerMode(toolkit::DatePicker::Mode::Date);
}

void DayChooser::setDatePickerMode(toolkit::DatePicker::Mode mode) {
    dayChooser_->setMode(mode);
    dayChooser_->setMinuteInterval(kMinuteInterval);
}

void DayChooser::showEvent(QShowEvent*) {
    // The opener keeps this chooser for later; shown again on a later day, the
    // limit moves up to that day, so today can always be chosen and tomorrow never.
    dayChooser_->setMaximumDate(QDateTime::currentDateTime());
}

void DayChooser::confirm() {
    hide();
    const model::Moment date{std::chrono::seconds{dayChooser_->date().toSecsSinceEpoch()}};
    const std::string text = model::calendar::formatMoment(date, model::calendar::kIsoDatePattern);
    if (delegate_) delegate_->didChooseDay(text, date, this);
}

}  // namespace tolvane::recording
