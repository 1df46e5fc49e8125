#pragma once

#include <string>

#include "model/Types.h"
#include "recording/MOVABottomChooser.h"
#include "toolkit/DatePicker.h"

namespace tolvane::recording {

class MOVADatePicker;

// Hears the day chosen, as "yyyy-MM-dd" text and as a moment.
class DatePickerDelegate {
public:
    virtual void didSelectDatePicker(const std::string& text, model::Moment date, MOVADatePicker* picker) = 0;

protected:
    ~DatePickerDelegate() = default;
};

// Chooses a day up to today. "确定" takes it off the screen (it stays its
// parent's child, so the opener can show it again) and reports the day.
class MOVADatePicker : public MOVABottomChooser {
    Q_OBJECT
public:
    explicit MOVADatePicker(const QRect& frame, QWidget* parent = nullptr);

    toolkit::DatePicker::Mode datePickerMode() const { return datePicker_->mode(); }
    void setDatePickerMode(toolkit::DatePicker::Mode mode);

    DatePickerDelegate* delegate() const { return delegate_; }
    void setDelegate(DatePickerDelegate* delegate) { delegate_ = delegate; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm() override;

    toolkit::DatePicker* datePicker_;
    DatePickerDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::recording
