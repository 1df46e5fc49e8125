#include "recording/SlotTimePicker.h"

namespace tolvane::recording {

SlotTimePicker::SlotTimePicker(const QRect& frame, QWidget* parent)
    : BottomChooser(frame, parent), minArray_{QStringLiteral("00"), QStringLiteral("30")},
      timeIndexPicker_(new toolkit::PickerView(this)) {
    for (int hour = 7; hour <= 24; ++hour) hourArray_.append(QString::number(hour));
    timeIndexPicker_->setGeometry(pickerFrame());
    timeIndexPicker_->setDataSource(this);
    timeIndexPicker_->setDelegate(this);
}

void SlotTimePicker::confirm() {
    // Two half-hours to each hour row: "9" and "30" is 7:00 plus five half-hours.
    if (delegate_) delegate_->didChooseBoundary(hourIndex_ * 2 + minIndex_, this);
}

int SlotTimePicker::numberOfComponentsInPickerView(toolkit::PickerView*) { return 2; }

int SlotTimePicker::numberOfRowsInComponent(toolkit::PickerView*, int component) {
    return static_cast<int>(component == 0 ? hourArray_.size() : minArray_.size());
}

QString SlotTimePicker::titleForRow(toolkit::PickerView*, int row, int component) {
    return (component == 0 ? hourArray_ : minArray_).value(row);
}

void SlotTimePicker::didSelectRow(toolkit::PickerView*, int row, int component) {
    (component == 0 ? hourIndex_ : minIndex_) = row;
}

}  // namespace tolvane::recording
