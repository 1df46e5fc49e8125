#include "recording/SlotTimePicker.h"

namespace tolvane::recording {

SlotTimePicker::SlotTimePicker(const QRect& frame, QWidget* parent)
    : BottomChooser(frame, parent)
    , minutes_{QStringLiteral("00"), QStringLiteral("30")}
    , wheel_(new toolkit::PickerView(this)) {
    for (int hour = 7; hour <= 24; ++hour) hours_.append(QString::number(hour));
    wheel_->setGeometry(pickerFrame());
    wheel_->setDataSource(this);
    wheel_->setDelegate(this);
}

void SlotTimePicker::confirm() {
    // Two half-hours to each hour row: "9" and "30" is 7:00 plus five half-hours.
    if (delegate_) delegate_->didChooseBoundary(hourRow_ * 2 + minuteRow_, this);
}

int SlotTimePicker::numberOfComponentsInPickerView(toolkit::PickerView*) { return 2; }

int SlotTimePicker::numberOfRowsInComponent(toolkit::PickerView*, int component) {
    return static_cast<int>(component == 0 ? hours_.size() : minutes_.size());
}

QString SlotTimePicker::titleForRow(toolkit::PickerView*, int row, int component) {
    return (component == 0 ? hours_ : minutes_).value(row);
}

void SlotTimePicker::didSelectRow(toolkit::PickerView*, int row, int component) {
    (component == 0 ? hourRow_ : minuteRow_) = row;
}

}  // namespace tolvane::recording
