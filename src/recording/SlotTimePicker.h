#pragma once

#include <QStringList>

#include "recording/BottomChooser.h"
#include "toolkit/PickerView.h"

namespace tolvane::recording {

class SlotTimePicker;

// Hears the slot edge chosen: index i is 7:00 plus i half-hours (0 to 35).
class SlotTimePickerDelegate {
public:
    virtual void didChooseBoundary(int index, SlotTimePicker* picker) = 0;

protected:
    ~SlotTimePickerDelegate() = default;
};

// Chooses a time of the day's grid on two wheels, the hour ("7" to "24") and
// the half hour ("00", "30"). It stays on the screen after "确定": the delegate
// takes it away (with deleteLater() if it deletes it).
class SlotTimePicker : public BottomChooser,
                       private toolkit::PickerViewDataSource,
                       private toolkit::PickerViewDelegate {
    Q_OBJECT
public:
    explicit SlotTimePicker(const QRect& frame, QWidget* parent = nullptr);

    SlotTimePickerDelegate* delegate() const { return delegate_; }
    void setDelegate(SlotTimePickerDelegate* delegate) { delegate_ = delegate; }

private:
    void confirm() override;

    int numberOfComponentsInPickerView(toolkit::PickerView* picker) override;
    int numberOfRowsInComponent(toolkit::PickerView* picker, int component) override;
    QString titleForRow(toolkit::PickerView* picker, int row, int component) override;
    void didSelectRow(toolkit::PickerView* picker, int row, int component) override;

    QStringList hours_;
    QStringList minutes_;
    int hourRow_ = 0;
    int minuteRow_ = 0;
    toolkit::PickerView* wheel_;
    SlotTimePickerDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::recording
