/*
 * A one-wheel chooser that is its own PickerView data source and delegate. Its rows are the
 * category names in menu order, and selecting a row stores its index. confirm() hides the chooser
 * and reports that index to the delegate, if one is set. chosenIndex_ starts at 0, so confirming
 * without turning the wheel reports the first row.
 */
#include "recording/CategoryPicker.h"

#include "model/CategoryNames.h"
#include "toolkit/Style.h"

namespace tolvane::recording {

CategoryPicker::CategoryPicker(const QRect& frame, QWidget* parent)
    : BottomChooser(frame, parent), wheel_(new toolkit::PickerView(this)) {
    for (const model::Category::Kind kind : model::Category::kMenuOrder)
        categories_.append(toolkit::text(model::categoryNames::shown(kind)));
    wheel_->setGeometry(pickerFrame());
    wheel_->setDataSource(this);
    wheel_->setDelegate(this);
}

void CategoryPicker::confirm() {
    hide();
    if (delegate_) delegate_->didChooseCategory(chosenIndex_, this);
}

int CategoryPicker::numberOfComponentsInPickerView(toolkit::PickerView*) { return 1; }

int CategoryPicker::numberOfRowsInComponent(toolkit::PickerView*, int) { return static_cast<int>(categories_.size()); }

// QStringList::value gives an empty title for a row outside the list.
QString CategoryPicker::titleForRow(toolkit::PickerView*, int row, int) { return categories_.value(row); }

void CategoryPicker::didSelectRow(toolkit::PickerView*, int row, int) { chosenIndex_ = row; }

}  // namespace tolvane::recording
