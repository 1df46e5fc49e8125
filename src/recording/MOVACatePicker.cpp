/*
 * Fills one picker wheel with the category names from model::MOVAUitl::kCategories and remembers
 * the row the wheel last settled on. confirm hides the chooser and passes that row to the
 * delegate, if one is set.
 */
#include "recording/MOVACatePicker.h"

#include "model/MOVAUitl.h"

namespace tolvane::recording {

MOVACatePicker::MOVACatePicker(const QRect& frame, QWidget* parent)
    : MOVABottomChooser(frame, parent), catePicker_(new toolkit::PickerView(this)) {
    // Each entry is a string_view, so it is converted with its explicit size rather than relying
    // on a terminating null.
    for (std::string_view category : model::MOVAUitl::kCategories)
        cateArray_.append(QString::fromUtf8(category.data(), static_cast<qsizetype>(category.size())));
    catePicker_->setGeometry(pickerFrame());
    catePicker_->setDataSource(this);
    catePicker_->setDelegate(this);
}

void MOVACatePicker::confirm() {
    hide();
    // selectIndex_ starts at 0, so confirming without turning the wheel reports the first
    // category.
    if (delegate_) delegate_->didSelectCateIndex(selectIndex_, this);
}

int MOVACatePicker::numberOfComponentsInPickerView(toolkit::PickerView*) { return 1; }

int MOVACatePicker::numberOfRowsInComponent(toolkit::PickerView*, int) {
    return static_cast<int>(cateArray_.size());
}

QString MOVACatePicker::titleForRow(toolkit::PickerView*, int row, int) { return cateArray_.value(row); }

void MOVACatePicker::didSelectRow(toolkit::PickerView*, int row, int) { selectIndex_ = row; }

}  // namespace tolvane::recording
