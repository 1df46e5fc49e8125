#pragma once

#include <QStringList>

#include "recording/MOVABottomChooser.h"
#include "toolkit/PickerView.h"

namespace tolvane::recording {

class MOVACatePicker;

// Hears the category chosen, by its place in the category list.
class MOVACateDelegate {
public:
    virtual void didSelectCateIndex(int index, MOVACatePicker* picker) = 0;

protected:
    ~MOVACateDelegate() = default;
};

// Chooses one of the five categories on one wheel. "确定" takes it off the
// screen (it stays its parent's child) and reports the row.
class MOVACatePicker : public MOVABottomChooser,
                       private toolkit::PickerViewDataSource,
                       private toolkit::PickerViewDelegate {
    Q_OBJECT
public:
    explicit MOVACatePicker(const QRect& frame, QWidget* parent = nullptr);

    MOVACateDelegate* delegate() const { return delegate_; }
    void setDelegate(MOVACateDelegate* delegate) { delegate_ = delegate; }

private:
    void confirm() override;

    int numberOfComponentsInPickerView(toolkit::PickerView* picker) override;
    int numberOfRowsInComponent(toolkit::PickerView* picker, int component) override;
    QString titleForRow(toolkit::PickerView* picker, int row, int component) override;
    void didSelectRow(toolkit::PickerView* picker, int row, int component) override;

    QStringList cateArray_;
    int selectIndex_ = 0;
    toolkit::PickerView* catePicker_;
    MOVACateDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::recording
