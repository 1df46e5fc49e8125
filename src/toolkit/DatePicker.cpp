/*
 * Keeps a chosen date in date_ and mirrors it on three PickerView wheels, acting as the wheels'
 * data source and delegate. In Date mode the wheels are year, month and day; otherwise they are a
 * day within the whole range, the hour, and the minute in minuteInterval_ steps. Every change goes
 * through clamped, then showDate turns the wheels to date_. A wheel move reads them back with
 * dateOnWheels, clamps, turns the wheels back if needed and emits dateChanged only when the value
 * changed.
 */
#include "toolkit/DatePicker.h"

#include <QResizeEvent>
#include <algorithm>

#include "toolkit/DateText.h"

namespace tolvane::toolkit {

namespace {

// The wheels cover these days; a date outside them is brought to the nearer end.
const QDate kFirstDay(1900, 1, 1);
const QDate kLastDay(2100, 12, 31);

enum DateComponent { kYear, kMonth, kDay };
enum DateAndTimeComponent { kDayOfYear, kHour, kMinute };

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

}  // namespace

DatePicker::DatePicker(QWidget* parent)
    : QWidget(parent), wheels_(new PickerView(this)), date_(QDateTime::currentDateTime()) {
    wheels_->setDataSource(this);
    wheels_->setDelegate(this);
    showDate(false);
}

void DatePicker::setMode(Mode mode) {
    // The wheels change in kind and count with the mode, so they are reloaded before the date is
    // shown again.
    mode_ = mode;
    date_ = clamped(date_);
    wheels_->reloadAllComponents();
    showDate(false);
}

void DatePicker::setMinuteInterval(int minutes) {
    // Only steps that divide an hour are taken, 1 to 30 minutes such as 5 or 15; 7 or 45 is
    // ignored.
    if (minutes < 1 || minutes > 30 || 60 % minutes != 0) return;
    minuteInterval_ = minutes;
    date_ = clamped(date_);
    wheels_->reloadAllComponents();
    showDate(false);
}

void DatePicker::setMaximumDate(const QDateTime& maximum) {
    maximum_ = maximum;
    date_ = clamped(date_);
    showDate(false);
}

void DatePicker::setDate(const QDateTime& date, bool animated) {
    date_ = clamped(date.isValid() ? date : QDateTime::currentDateTime());
    showDate(animated);
}

QDateTime DatePicker::latest() const {
    if (mode_ == Mode::Date || !maximum_.isValid()) return maximum_;
    // The minute wheel only offers whole steps, so the latest it can show is the step at or before the maximum.
    const QTime time = maximum_.time();
    // For example a maximum of 14:47 with 15-minute steps gives 14:45; seconds are dropped.
    return QDateTime(maximum_.date(), QTime(time.hour(), time.minute() - time.minute() % minuteInterval_));
}

bool DatePicker::afterLatest(const QDateTime& date) const { return maximum_.isValid() && date > latest(); }

QDateTime DatePicker::clamped(const QDateTime& date) const {
    const QDateTime first(kFirstDay, QTime(0, 0));
    const QDateTime last(kLastDay, QTime(23, 59));
    // First into the wheels' range, which ends at 23:59 on the last day, then down to latest().
    const QDateTime within = std::clamp(date, first, last);
    return afterLatest(within) ? latest() : within;
}

QDateTime DatePicker::dateOnWheels() const {
    if (mode_ == Mode::Date) {
        const int year = kFirstDay.year() + wheels_->selectedRow(kYear);
        const int month = 1 + wheels_->selectedRow(kMonth);
        // A day the month does not have (the 31st of April) means the month's last day.
        const int day = std::min(1 + wheels_->selectedRow(kDay), daysInMonth(year, month));
        return QDateTime(QDate(year, month, day), date_.time());
    }
    // Row n of the first wheel is n days after the range's first day, and the minute row times the
    // step gives the minute: row 3 at 15-minute steps is :45.
    return QDateTime(kFirstDay.addDays(wheels_->selectedRow(kDayOfYear)),
                     QTime(wheels_->selectedRow(kHour), wheels_->selectedRow(kMinute) * minuteInterval_));
}

void DatePicker::showDate(bool animated) {
    const QDate day = date_.date();
    if (mode_ == Mode::Date) {
        wheels_->selectRow(day.year() - kFirstDay.year(), kYear, animated);
        wheels_->selectRow(day.month() - 1, kMonth, animated);
        wheels_->selectRow(day.day() - 1, kDay, animated);
    } else {
        const QTime time = date_.time();
        wheels_->selectRow(static_cast<int>(kFirstDay.daysTo(day)), kDayOfYear, animated);
        wheels_->selectRow(time.hour(), kHour, animated);
        // Integer division picks the step at or before the minute: 47 with 15-minute steps selects
        // row 3.
        wheels_->selectRow(time.minute() / minuteInterval_, kMinute, animated);
    }
    // Which rows are greyed follows the date shown.
    wheels_->update();
}

int DatePicker::numberOfComponentsInPickerView(PickerView*) { return 3; }

int DatePicker::numberOfRowsInComponent(PickerView*, int component) {
    if (mode_ == Mode::Date) {
        switch (component) {
        case kYear: return kLastDay.year() - kFirstDay.year() + 1;
        case kMonth: return 12;
        // The day wheel always has 31 rows; rows past the month's length are disabled instead.
        default: return 31;
        }
    }
    switch (component) {
    case kDayOfYear: return static_cast<int>(kFirstDay.daysTo(kLastDay)) + 1;
    case kHour: return 24;
    default: return 60 / minuteInterval_;
    }
}

QString DatePicker::titleForRow(PickerView*, int row, int component) {
    if (mode_ == Mode::Date) {
        switch (component) {
        case kYear: return dateText(QDate(kFirstDay.year() + row, 1, 1), tr("yyyy年"));
        case kMonth: return dateText(QDate(2000, row + 1, 1), tr("M月"));
        default: return dateText(QDate(2000, 1, row + 1), tr("d日"));
        }
    }
    switch (component) {
    case kDayOfYear: {
        const QDate day = kFirstDay.addDays(row);
        const QDate today = QDate::currentDate();
        if (day == today) return tr("今天");
        return dateText(day, day.year() == today.year() ? tr("M月d日 ddd") : tr("yyyy年M月d日 ddd"));
    }
    case kHour: return QString::number(row);
    // Minutes are zero-padded to two digits: row 1 at 5-minute steps reads 05.
    default: return QStringLiteral("%1").arg(row * minuteInterval_, 2, 10, QLatin1Char('0'));
    }
}

int DatePicker::widthForComponent(PickerView*, int component) {
    if (mode_ == Mode::Date) return 0;
    return component == kDayOfYear ? 150 : 60;
}

bool DatePicker::isRowEnabled(PickerView*, int row, int component) {
    const QDate shown = date_.date();
    if (mode_ == Mode::Date) {
        // Checks use the month shown in date_, so in April row 30, the 31st, is off.
        if (component == kDay && row + 1 > shown.daysInMonth()) return false;
        if (!maximum_.isValid()) return true;
        const QDate last = latest().date();
        switch (component) {
        case kYear: return kFirstDay.year() + row <= last.year();
        case kMonth: return QDate(shown.year(), row + 1, 1) <= last;
        default: return QDate(shown.year(), shown.month(), row + 1) <= last;
        }
    }
    if (!maximum_.isValid()) return true;
    switch (component) {
    case kDayOfYear: return kFirstDay.addDays(row) <= latest().date();
    // An hour stays enabled while its first minute is not after latest() on the shown day.
    case kHour: return !afterLatest(QDateTime(shown, QTime(row, 0)));
    default: return !afterLatest(QDateTime(shown, QTime(date_.time().hour(), row * minuteInterval_)));
    }
}

void DatePicker::didSelectRow(PickerView*, int, int) {
    const QDateTime chosen = clamped(dateOnWheels());
    const bool changed = chosen != date_;
    date_ = chosen;
    // Wheels that went past what may be chosen turn back to it.
    showDate(true);
    // Emitted only after the wheels are set, and not at all when clamping lands on the date
    // already held.
    if (changed) Q_EMIT dateChanged(date_);
}

void DatePicker::resizeEvent(QResizeEvent*) { wheels_->setGeometry(rect()); }

}  // namespace tolvane::toolkit
