#pragma once

#include <QDateTime>
#include <QWidget>

#include "toolkit/PickerView.h"

namespace tolvane::toolkit {

// A date chooser made of wheels, in local time: year, month and day; or a day,
// the hour and the minute (in steps of the minute interval). Nothing after the
// maximum date can be chosen: those rows are greyed and a wheel that lands on
// one turns back to the maximum.
class DatePicker : public QWidget, private PickerViewDataSource, private PickerViewDelegate {
    Q_OBJECT
public:
    enum class Mode { Date, DateAndTime };

    explicit DatePicker(QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    int minuteInterval() const { return minuteInterval_; }
    // A divisor of 60 up to 30; anything else is refused and the interval stays.
    void setMinuteInterval(int minutes);
    // An invalid date means no limit.
    QDateTime maximumDate() const { return maximum_; }
    void setMaximumDate(const QDateTime& maximum);

    QDateTime date() const { return date_; }
    void setDate(const QDateTime& date, bool animated = false);

    PickerView* pickerView() const { return wheels_; }

Q_SIGNALS:
    // The user's wheels came to rest on another date.
    void dateChanged(const QDateTime& date);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfComponentsInPickerView(PickerView* picker) override;
    int numberOfRowsInComponent(PickerView* picker, int component) override;
    QString titleForRow(PickerView* picker, int row, int component) override;
    int widthForComponent(PickerView* picker, int component) override;
    bool isRowEnabled(PickerView* picker, int row, int component) override;
    void didSelectRow(PickerView* picker, int row, int component) override;

    // The latest moment the wheels can show that is not after the maximum.
    QDateTime latest() const;
    QDateTime clamped(const QDateTime& date) const;
    bool afterLatest(const QDateTime& date) const;
    QDateTime dateOnWheels() const;
    void showDate(bool animated);

    PickerView* wheels_;
    Mode mode_ = Mode::Date;
    int minuteInterval_ = 1;
    QDateTime maximum_;
    QDateTime date_;
};

}  // namespace tolvane::toolkit
