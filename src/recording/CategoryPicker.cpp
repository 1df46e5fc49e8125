#include "recording/CategoryPicker.h"

#include "model/Slots.h"

namespace tolvane::recording {

CategoryPicker::CategoryPicker(const QRect& frame, QWidget* parent)
    : BottomChooser(frame, parent), catePicker_(new toolkit::PickerView(this)) {
    for (std::string_view category : model::slots::kCategories)
        cateArray_.append(QString::fromUtf8(category.data(), static_cast<qsizetype>(category.size())));
    catePicker_->setGeometry(pickerFrame());
    catePicker_->setDataSource(this);
    catePicker_->setDelegate(this);
}

void CategoryPicker::confirm() {
    hide();
    if (delegate_) delegate_->didChooseCategory(selectIndex_, this);
}

int CategoryPicker::numberOfComponentsInPickerView(toolkit::PickerView*) { return 1; }

int CategoryPicker::numberOfRowsInComponent(toolkit::PickerView*, int) {
    return static_cast<int>(cateArray_.size());
}

QString CategoryPicker::titleForRow(toolkit::PickerView*, int row, int) { return cateArray_.value(row); }

void CategoryPicker::didSelectRow(toolkit::PickerView*, int row, int) { selectIndex_ = row; }

}  // namespace tolvane::recording
