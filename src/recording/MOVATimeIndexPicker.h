#pragma once

#include <QStringList>

#include "recording/MOVABottomChooser.h"
#include "toolkit/PickerView.h"

namespace tolvane::recording {

class MOVATimeIndexPicker;

// Hears the slot edge chosen: index i is 7:00 plus i half-hours (0 to 35).
class TimeIndexPicker {
public:
    virtual void didSelectIndex(int index, MOVATimeIndexPicker* picker) = 0;

protected:
    ~TimeIndexPicker() = default;
};

// Chooses a time of the day's grid on two wheels, the hour ("7" to "24") and
// the half hour ("00", "30"). It stays on the screen after "确定": the delegate
// takes it away (with deleteLater() if it deletes it).
class MOVATimeIndexPicker : public MOVABottomChooser,
                            private toolkit::PickerViewDataSource,
                            private toolkit::PickerViewDelegate {
    Q_OBJECT
public:
    explicit MOVATimeIndexPicker(const QRect& frame, QWidget* parent = nullptr);

    TimeIndexPicker* delegate() const { return delegate_; }
    void setDelegate(TimeIndexPicker* delegate) { delegate_ = delegate; }

private:
    void confirm() override;

    int numberOfComponentsInPickerView(toolkit::PickerView* picker) override;
    int numberOfRowsInComponent(toolkit::PickerView* picker, int component) override;
    QString titleForRow(toolkit::PickerView* picker, int row, int component) override;
    void didSelectRow(toolkit::PickerView* picker, int row, int component) override;

    QStringList hourArray_;
    QStringList minArray_;
    int hourIndex_ = 0;
    int minIndex_ = 0;
    toolkit::PickerView* timeIndexPicker_;
    TimeIndexPicker* delegate_ = nullptr;
};

}  // namespace tolvane::recording
