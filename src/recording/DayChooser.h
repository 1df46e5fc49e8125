#pragma once

#include <string>

#include "model/Types.h"
#include "recording/BottomChooser.h"
#include "toolkit/DatePicker.h"

namespace tolvane::recording {

class DayChooser;

// Hears the day chosen, as "yyyy-MM-dd" text and as a moment.
class DayChooserDelegate {
public:
    virtual void didChooseDay(const std::string& text, model::Moment date, DayChooser* picker) = 0;

protected:
    ~DayChooserDelegate() = default;
};

// Chooses a day up to today. "确定" takes it off the screen (it stays its
// parent's child, so the opener can show it again) and reports the day.
class DayChooser : public BottomChooser {
    Q_OBJECT
public:
    explicit DayChooser(const QRect& frame, QWidget* parent = nullptr);

    toolkit::DatePicker::Mode datePickerMode() const { return dayChooser_->mode(); }
    void setDatePickerMode(toolkit::DatePicker::Mode mode);

    DayChooserDelegate* delegate() const { return delegate_; }
    void setDelegate(DayChooserDelegate* delegate) { delegate_ = delegate; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirm() override;

    toolkit::DatePicker* dayChooser_;
    DayChooserDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::recording
