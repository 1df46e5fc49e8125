#pragma once

#include <QStringList>

#include "recording/BottomChooser.h"
#include "toolkit/PickerView.h"

namespace tolvane::recording {

class CategoryPicker;

// Hears the category chosen, by its place in the category list.
class CategoryPickerDelegate {
public:
    virtual void didChooseCategory(int index, CategoryPicker* picker) = 0;

protected:
    ~CategoryPickerDelegate() = default;
};

// Chooses one of the five categories on one wheel. "确定" takes it off the
// screen (it stays its parent's child) and reports the row.
class CategoryPicker : public BottomChooser,
                       private toolkit::PickerViewDataSource,
                       private toolkit::PickerViewDelegate {
    Q_OBJECT
public:
    explicit CategoryPicker(const QRect& frame, QWidget* parent = nullptr);

    CategoryPickerDelegate* delegate() const { return delegate_; }
    void setDelegate(CategoryPickerDelegate* delegate) { delegate_ = delegate; }

private:
    void confirm() override;

    int numberOfComponentsInPickerView(toolkit::PickerView* picker) override;
    int numberOfRowsInComponent(toolkit::PickerView* picker, int component) override;
    QString titleForRow(toolkit::PickerView* picker, int row, int component) override;
    void didSelectRow(toolkit::PickerView* picker, int row, int component) override;

    QStringList categories_;
    int chosenIndex_ = 0;
    toolkit::PickerView* wheel_;
    CategoryPickerDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::recording
