/*
 * Draws each component as a drum of rows and turns it by pointer drags, flicks, taps, the mouse
 * wheel and turnBy, reading row counts, heights, widths and titles from the data source and
 * delegate. Each Wheel keeps its scroll offset in pixels (row × rowHeight puts that row in the
 * centre band), its selected row, and an animation that carries the offset to a target row.
 * arrive() commits the target as selected and, for turns made by the user, reports it through
 * didSelectRow; selectRow passes report false, so rows chosen in code are not announced. Setting
 * the data source or delegate reloads every wheel and lays out the columns again.
 */
#include "toolkit/PickerView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "toolkit/Animation.h"
#include "toolkit/Style.h"

namespace tolvane::toolkit {

namespace {

constexpr double kSideMargin = 8;
constexpr double kComponentGap = 4;
// Movement below this is a tap on a row rather than a drag.
constexpr double kTapSlop = 4;
// Only the last stretch of a drag says how fast the finger left the wheel; a
// finger that stopped before lifting leaves the wheel where it is.
constexpr qint64 kVelocityWindowMs = 100;
// A release more than this long after the last sample means the finger had stopped, so there is no
// flick.
constexpr qint64 kStillMs = 60;
// How quickly a flicked wheel loses speed, in pixels per square millisecond.
constexpr double kDeceleration = 0.003;
// Pulled past its first or last row, the wheel gives only a third of the way.
constexpr double kRubberBand = 1.0 / 3.0;
const QColor kBandLine = rgb(0xC8C7CC);
const QColor kTitle = rgb(0x000000);
const QColor kDisabledTitle = rgb(0xA9A9AE);

}  // namespace

PickerView::PickerView(QWidget* parent) : QWidget(parent) {}

PickerView::~PickerView() = default;

void PickerView::setDataSource(PickerViewDataSource* dataSource) {
    dataSource_ = dataSource;
    reloadAllComponents();
}

void PickerView::setDelegate(PickerViewDelegate* delegate) {
    delegate_ = delegate;
    reloadAllComponents();
}

void PickerView::setShowsSelectionIndicator(bool shows) {
    showsSelectionIndicator_ = shows;
    update();
}

void PickerView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return wheels_[component].rows;
}

int PickerView::selectedRow(int component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    return wheels_[component].selected;
}

void PickerView::selectRow(int row, int component, bool animated) {
    if (component < 0 || component >= numberOfComponents()) return;
    Wheel& wheel = wheels_[component];
    if (wheel.rows == 0) return;
    // Choosing a row in code ends any drag on that wheel, so later moves do not fight it.
    if (dragging_ == component) dragging_ = -1;
    wheel.selected = std::clamp(row, 0, wheel.rows - 1);
    settle(component, wheel.selected, animated, false);
}

void PickerView::reloadAllComponents() {
    // A negative count from the data source counts as none.
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfComponentsInPickerView(this)) : 0;
    if (count != numberOfComponents()) {
        // The delegate may reload from inside a wheel's arrival, so animations of wheels that go, go later.
        for (int component = count; component < numberOfComponents(); ++component) {
            QVariantAnimation* animation = wheels_[component].settle;
            animation->stop();
            animation->disconnect(this);
            animation->deleteLater();
        }
        // Wheels that remain keep their animations; only new slots get fresh ones.
        const int kept = std::min(count, numberOfComponents());
        wheels_.resize(count);
        for (int component = kept; component < count; ++component) {
            auto* animation = new QVariantAnimation(this);
            animation->setEasingCurve(QEasingCurve::OutCubic);
            // The lambda holds the component index, so each animation drives the offset of that
            // slot and repaints.
            connect(animation, &QVariantAnimation::valueChanged, this, [this, component](const QVariant& value) {
                wheels_[component].offset = value.toDouble();
                update();
            });
            // A settle that finishes commits its target row through arrive().
            connect(animation, &QAbstractAnimation::finished, this, [this, component] { arrive(component); });
            wheels_[component].settle = animation;
        }
    }
    // Any drag in progress is dropped, since rows and offsets are read anew.
    dragging_ = -1;
    for (int component = 0; component < count; ++component) readComponent(component);
    layoutColumns();
    update();
}

void PickerView::reloadComponent(int component) {
    if (component < 0 || component >= numberOfComponents()) return;
    if (dragging_ == component) dragging_ = -1;
    readComponent(component);
    layoutColumns();
    update();
}

QRect PickerView::rectForComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return {};
    return wheels_[component].column.toAlignedRect();
}

int PickerView::rowInSelectionBand(int component) const {
    if (component < 0 || component >= numberOfComponents()) return -1;
    const Wheel& wheel = wheels_[component];
    return wheel.rows == 0 ? -1 : nearestRow(wheel, wheel.offset);
}

QString PickerView::titleForRow(int row, int component) const {
    if (!delegate_ || row < 0 || row >= numberOfRowsInComponent(component)) return {};
    return delegate_->titleForRow(const_cast<PickerView*>(this), row, component);
}

void PickerView::readComponent(int component) {
    Wheel& wheel = wheels_[component];
    stopWheel(wheel);
    wheel.rows = std::max(0, dataSource_->numberOfRowsInComponent(this, component));
    // A delegate's height is raised to at least 1, as offsets are divided by it.
    wheel.rowHeight = delegate_ ? std::max(1, delegate_->rowHeightForComponent(this, component))
                                : PickerViewDelegate::kDefaultRowHeight;
    // The previous selection survives a reload, clamped into the new rows; an empty wheel has −1.
    wheel.selected = wheel.rows == 0 ? -1 : std::clamp(wheel.selected, 0, wheel.rows - 1);
    // The offset snaps to the selected row, or to row 0 for an empty wheel.
    wheel.offset = std::max(0, wheel.selected) * wheel.rowHeight;
}

// Positive widths from the delegate are fixed; components with zero or negative widths share what
// is left after the margins, gaps and fixed widths. Example: a 320-wide picker with three
// components, one fixed at 100, leaves 320 − 16 − 8 − 100 = 196, so the other two get 98 each.
void PickerView::layoutColumns() {
    const int count = numberOfComponents();
    if (count == 0) return;
    std::vector<double> widths(count);
    double fixed = 0;
    int shared = 0;
    for (int component = 0; component < count; ++component) {
        widths[component] = delegate_ ? delegate_->widthForComponent(this, component) : 0;
        if (widths[component] > 0)
            fixed += widths[component];
        else
            ++shared;
    }
    if (shared > 0) {
        const double room = width() - 2 * kSideMargin - kComponentGap * (count - 1) - fixed;
        for (double& each : widths)
            if (each <= 0) each = std::max(0.0, room / shared);
    }
    double sum = 0;
    for (double each : widths) sum += each;
    // Components asked for wider than the picker close their gaps rather than spill over.
    double gap = kComponentGap;
    // Example: two components 200 wide in a 300-wide picker need 404, so the gap becomes max(0,
    // −100) = 0.
    if (count > 1 && sum + gap * (count - 1) > width()) gap = std::max(0.0, (width() - sum) / (count - 1));
    // The columns are centred as a group; when they are wider than the picker, x goes negative and
    // both sides overflow equally, as with x = −50 above.
    double x = (width() - sum - gap * (count - 1)) / 2;
    for (int component = 0; component < count; ++component) {
        wheels_[component].column = QRectF(x, 0, widths[component], height());
        x += widths[component] + gap;
    }
}

// A point between or beside columns goes to the nearest one, the first on a tie; −1 only when
// there are no components.
int PickerView::componentAt(double x) const {
    int nearest = -1;
    double distance = 0;
    for (int component = 0; component < numberOfComponents(); ++component) {
        const QRectF& column = wheels_[component].column;
        const double away = x < column.left() ? column.left() - x : x > column.right() ? x - column.right() : 0;
        if (nearest < 0 || away < distance) {
            nearest = component;
            distance = away;
        }
    }
    return nearest;
}

// The drum's radius is 46% of the height, at least 1 so that angles stay finite.
double PickerView::radius() const { return std::max(height() / 2.0 * 0.92, 1.0); }

int PickerView::nearestRow(const Wheel& wheel, double offset) const {
    // Rounds to the nearest row, then clamps: offset 70 with 32-point rows gives lround(2.19) = 2.
    return std::clamp(static_cast<int>(std::lround(offset / wheel.rowHeight)), 0, wheel.rows - 1);
}

void PickerView::stopWheel(Wheel& wheel) {
    if (wheel.settle) wheel.settle->stop();
    // target −1 means no turn is pending, which arrive() takes as nothing to commit.
    wheel.target = -1;
    wheel.reportOnArrival = false;
}

void PickerView::settle(int component, int row, bool animated, bool report) {
    Wheel& wheel = wheels_[component];
    stopWheel(wheel);
    // The target is clamped, so turning past either end stops at the first or last row.
    wheel.target = std::clamp(row, 0, wheel.rows - 1);
    wheel.reportOnArrival = report;
    const double end = wheel.target * wheel.rowHeight;
    const double distance = std::abs(end - wheel.offset);
    // Unanimated turns, and turns under half a pixel, arrive at once and report before settle
    // returns.
    if (!animated || !Animation::enabled() || distance < 0.5) {
        arrive(component);
        return;
    }
    // The duration grows with distance, 200 ms plus 1.2 ms per pixel, kept between 200 and 900:
    // 320 pixels gives 584 ms.
    wheel.settle->setDuration(std::clamp(static_cast<int>(200 + distance * 1.2), 200, 900));
    wheel.settle->setStartValue(wheel.offset);
    wheel.settle->setEndValue(end);
    wheel.settle->start();
}

void PickerView::arrive(int component) {
    Wheel& wheel = wheels_[component];
    if (wheel.target < 0) return;
    const int row = wheel.target;
    const bool report = wheel.reportOnArrival;
    // Reported only when the row changed, so settling back on the selected row stays silent.
    const bool changed = wheel.selected != row;
    wheel.offset = row * wheel.rowHeight;
    wheel.selected = row;
    wheel.target = -1;
    wheel.reportOnArrival = false;
    update();
    // Last: the delegate may well reload or turn the wheels in answer.
    if (report && changed && delegate_) delegate_->didSelectRow(this, row, component);
}

void PickerView::turnBy(int component, int rows) {
    if (component < 0 || component >= numberOfComponents()) return;
    const Wheel& wheel = wheels_[component];
    if (wheel.rows == 0) return;
    // Counting from a pending target lets turns add up: with a wheel still heading for row 5,
    // turnBy(+1) aims at 6.
    const int from = wheel.target >= 0 ? wheel.target : std::max(wheel.selected, 0);
    // At once: a key held down or pressed again must not wait for a turn to end.
    settle(component, from + rows, false, true);
}

void PickerView::setKeyboardComponent(int component) {
    // An out-of-range component clears the keyboard outline.
    keyboardComponent_ = component >= 0 && component < numberOfComponents() ? component : -1;
    update();
}

void PickerView::resizeEvent(QResizeEvent*) { layoutColumns(); }

void PickerView::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and presses on an empty wheel, are ignored so the parent can take them.
    const int component = event->button() == Qt::LeftButton ? componentAt(event->position().x()) : -1;
    if (component < 0 || wheels_[component].rows == 0) {
        event->ignore();
        return;
    }
    Wheel& wheel = wheels_[component];
    // Catching a turning wheel stops it where it is; lifting the finger then is no tap.
    caught_ = wheel.settle->state() == QAbstractAnimation::Running;
    // Stopping drops the pending target, so the wheel stays at the offset where it was caught.
    stopWheel(wheel);
    dragging_ = component;
    pressY_ = event->position().y();
    pressOffset_ = wheel.offset;
    moved_ = false;
    // The velocity samples start with the offset at the press.
    samples_.assign(1, Sample{static_cast<qint64>(event->timestamp()), wheel.offset});
}

void PickerView::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ < 0) return;
    Wheel& wheel = wheels_[dragging_];
    const double dy = event->position().y() - pressY_;
    if (std::abs(dy) > kTapSlop) moved_ = true;
    // Past the first or last row, the drag gives a third of the movement: pulling 30 points above
    // row 0 gives offset −10.
    const double last = (wheel.rows - 1) * wheel.rowHeight;
    double offset = pressOffset_ - dy;
    if (offset < 0)
        offset *= kRubberBand;
    else if (offset > last)
        offset = last + (offset - last) * kRubberBand;
    wheel.offset = offset;
    const auto now = static_cast<qint64>(event->timestamp());
    samples_.push_back(Sample{now, offset});
    // Only the last 100 ms of samples are kept for the release velocity.
    std::erase_if(samples_, [now](const Sample& sample) { return now - sample.time > kVelocityWindowMs; });
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent* event) {
    if (dragging_ < 0) return;
    const int component = std::exchange(dragging_, -1);
    Wheel& wheel = wheels_[component];
    if (!moved_ && !caught_) {
        // A tap above or below the band brings that row into it.
        const double fromCentre = std::clamp((event->position().y() - height() / 2.0) / radius(), -1.0, 1.0);
        settle(component, nearestRow(wheel, wheel.offset + std::asin(fromCentre) * radius()), true, true);
        return;
    }
    double velocity = 0;  // pixels of turn per millisecond
    const auto now = static_cast<qint64>(event->timestamp());
    // No velocity when there are fewer than two samples or the finger rested more than 60 ms
    // before the release.
    if (samples_.size() >= 2 && now - samples_.back().time <= kStillMs) {
        const Sample& first = samples_.front();
        const Sample& last = samples_.back();
        if (last.time > first.time)
            velocity = (last.offset - first.offset) / static_cast<double>(last.time - first.time);
    }
    // The glide is v² / (2a), signed by v: 1.2 pixels per ms gives 1.44 / 0.006 = 240 pixels, six
    // 40-point rows.
    const double glide = velocity * std::abs(velocity) / (2 * kDeceleration);
    settle(component, nearestRow(wheel, wheel.offset + glide), true, true);
}

void PickerView::wheelEvent(QWheelEvent* event) {
    const int component = componentAt(event->position().x());
    // The mouse wheel is ignored during a drag.
    if (component < 0 || wheels_[component].rows == 0 || dragging_ >= 0) {
        event->ignore();
        return;
    }
    // Partial notches from high-resolution wheels add up: two deltas of 60 make one 120-unit
    // notch.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    // % keeps the sign, so a leftover turn in either direction carries over to the next event.
    wheelRemainder_ %= QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0) return;
    const Wheel& wheel = wheels_[component];
    // Counting from the pending target makes a fast spin add up instead of restarting from the
    // current offset.
    const int from = wheel.target >= 0 ? wheel.target : nearestRow(wheel, wheel.offset);
    // Turning the mouse wheel away from you brings the earlier rows down into the band.
    settle(component, from - notches, true, true);
}

void PickerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (background_.alpha() > 0) painter.fillRect(rect(), background_);

    const double centre = height() / 2.0;
    const double r = radius();
    constexpr double kQuarterTurn = std::numbers::pi / 2;
    int bandHeight = 0;
    for (int component = 0; component < numberOfComponents(); ++component) {
        const Wheel& wheel = wheels_[component];
        // The band is as tall as the tallest row of any component, empty ones included.
        bandHeight = std::max(bandHeight, wheel.rowHeight);
        if (wheel.rows == 0 || !delegate_) continue;
        painter.save();
        painter.setClipRect(wheel.column);
        // The font follows the row height, capped at 21.
        QFont font = systemFont(std::min(21.0, wheel.rowHeight * 0.65));
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        const double h = wheel.rowHeight;
        // The wheel is a drum seen from the front: a row's place on it is an
        // angle, and only the front half shows.
        const int first = std::max(0, static_cast<int>(std::floor((wheel.offset - r * kQuarterTurn) / h)));
        const int last = std::min(wheel.rows - 1, static_cast<int>(std::ceil((wheel.offset + r * kQuarterTurn) / h)));
        for (int row = first; row <= last; ++row) {
            const double angle = (row * h - wheel.offset) / r;
            // The angle is arc distance over radius, and rows within 0.02 of edge-on are skipped.
            if (std::abs(angle) >= kQuarterTurn - 0.02) continue;
            const double facing = std::cos(angle);
            const QString title = delegate_->titleForRow(this, row, component);
            const double room = wheel.column.width() - 8;
            // Titles wider than the column less 8 points are squeezed horizontally to fit.
            const double fit = std::min(1.0, room / std::max(1.0, metrics.horizontalAdvance(title)));
            painter.save();
            // A row's height on screen is r · sin(angle) from the centre, so rows bunch towards
            // the edges.
            painter.translate(wheel.column.center().x(), centre + r * std::sin(angle));
            // Rows shrink and fade as they turn away from the band.
            painter.scale(fit * (0.8 + 0.2 * facing), facing);
            // Opacity falls as facing to the power 1.6, never below 0.12.
            painter.setOpacity(std::max(0.12, std::pow(facing, 1.6)));
            painter.setPen(delegate_->isRowEnabled(this, row, component) ? kTitle : kDisabledTitle);
            // The rect is widened by 1/fit to undo the horizontal squeeze, so the text stays
            // centred in the column.
            painter.drawText(QRectF(-wheel.column.width() / 2 / fit, -h / 2, wheel.column.width() / fit, h),
                             Qt::AlignCenter, title);
            painter.restore();
        }
        painter.restore();
    }
    if (showsSelectionIndicator_ && bandHeight > 0) {
        painter.setPen(QPen(kBandLine, 1));
        // Antialiasing is off so the 1-point band lines stay crisp.
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int top = static_cast<int>(std::lround(centre - bandHeight / 2.0));
        painter.drawLine(0, top, width(), top);
        painter.drawLine(0, top + bandHeight, width(), top + bandHeight);
    }
    if (keyboardComponent_ >= 0 && keyboardComponent_ < numberOfComponents() && bandHeight > 0) {
        const QRectF column = wheels_[keyboardComponent_].column;
        painter.setPen(QPen(kTitle, 2));
        painter.setBrush(Qt::NoBrush);
        // The keyboard's component gets a rounded outline over the band, inset 3 points from its
        // column.
        painter.drawRoundedRect(QRectF(column.left() + 3, centre - bandHeight / 2.0, column.width() - 6, bandHeight), 4,
                                4);
    }
}

}  // namespace tolvane::toolkit
