/*
 * Builds the table cell for one half-hour row and fills it from a SlotRow: its time range, the
 * event's name or an add button, and a badge coloured by category. The add button and a long press
 * on the name both call handOver, which passes the row to the open block. A context menu on a
 * recorded row passes it to the remove block. setRow refreshes every text, colour and accessible
 * description, so a reused cell shows its new row only after setRow.
 */
#include "app/SlotCell.h"

#include <QContextMenuEvent>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/Slots.h"
#include "toolkit/Button.h"
#include "toolkit/Images.h"
#include "toolkit/LongPress.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::app {

namespace {

using toolkit::rgb;

// The phone's light grey.
const QColor kLightGrey = rgb(0xAAAAAA);

// A centred label in the system font at the given point size, with its first text already set.
QLabel* label(QWidget* parent, const QRect& frame, const QString& text, const QColor& color, double points) {
    QLabel* l = ui::ViewHelpers::label(parent, frame, color, toolkit::systemFont(points), Qt::AlignCenter);
    l->setText(text);
    return l;
}

QWidget* rule(QWidget* parent, const QRectF& frame, const QColor& color) {
    auto* r = new QWidget(parent);
    // A half-point rule takes the whole pixel it falls in.
    r->setGeometry(frame.toAlignedRect());
    ui::ViewHelpers::setBackgroundColor(r, color);
    r->setAttribute(Qt::WA_TransparentForMouseEvents);
    return r;
}

}  // namespace

SlotCell::SlotCell(const QString& reuseIdentifier, QWidget* parent)
    : toolkit::TableViewCell(reuseIdentifier, parent)
    , timeRange_(label(this, QRect(0, 0, 95, 45), QStringLiteral("7:00 - 7:30"), rgb(0x484850), 12))
    , name_(label(this, QRect(95, 0, 150, 45), tr("早餐"), rgb(0x484850), 14))
    , addEventButton_(new toolkit::Button(this))
    , badge_(label(this, QRect(245, 0, 75, 45), tr("暂无状态"), Qt::black, 12)) {
    // A vertical rule at x 95 between time and name, then a horizontal one at y 44 under both,
    // each a faint grey; the rule under the badge is white.
    rule(this, QRectF(95, 0, 1, 45), QColor::fromRgbF(0.667f, 0.667f, 0.667f, 0.2f));
    rule(this, QRectF(0, 44, 245, 1), QColor::fromRgbF(0.667f, 0.667f, 0.667f, 0.2f));
    rule(this, QRectF(245, 44.5, 75, 0.5), Qt::white);

    addEventButton_->setGeometry(160, 13, 18, 20);
    addEventButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("addEvent.png")));
    addEventButton_->setTag(1001);
    // Hidden until setRow finds the slot free.
    addEventButton_->hide();
    connect(addEventButton_, &QAbstractButton::clicked, this, [this] { handOver(); });

    badge_->setAutoFillBackground(true);
    // A category name longer than the badge (in English) takes two lines.
    badge_->setWordWrap(true);
    // A placeholder colour until setRow picks the category's colour or grey.
    setBadgeColor(rgb(0xD768C7));

    // Parented to the name label, which shows only for a recorded slot.
    auto* press = new toolkit::LongPress(name_);
    connect(press, &toolkit::LongPress::recognized, this, [this] { handOver(); });
}

void SlotCell::setBadgeColor(const QColor& color) {
    badgeColor_ = color;
    ui::ViewHelpers::setBackgroundColor(badge_, color);
}

void SlotCell::setRow(const model::SlotRow& row) {
    row_ = row;
    const QString from = toolkit::text(model::calendar::edgeTextOf(row.start));
    const QString to = toolkit::text(model::calendar::edgeTextOf(row.end));
    timeRange_->setText(from + QStringLiteral(" - ") + to);
    // A free row has no event, so its name is empty and the add button takes the name's place.
    const std::string name = row.event ? row.event->name : std::string();
    ui::ViewHelpers::setElidedText(name_, toolkit::text(name));
    name_->setVisible(!name.empty());
    addEventButton_->setVisible(name.empty());

    // A free row falls back to a default Category, which the check below takes as none.
    const model::Category category = row.event ? row.event->category : model::Category();
    if (!category.isNone()) {
        badge_->setText(toolkit::text(model::categoryNames::shown(category)));
        // A category outside the five keeps the badge's previous colour.
        if (category.isKnown()) setBadgeColor(rgb(category.color()));
    } else {
        badge_->setText(tr("暂无状态"));
        setBadgeColor(kLightGrey);
    }
    // Given the formatted times, so the spoken text matches what the time label shows.
    describe(from, to);
}

void SlotCell::describe(const QString& from, const QString& to) {
    // A screen reader reads the row as a sentence: its time, then what was recorded.
    if (row_.event) {
        setAccessibleName(
            tr("%1 - %2, %3, %4").arg(from, to, toolkit::text(row_.event->name),
                                            toolkit::text(model::categoryNames::shown(row_.event->category))));
        setAccessibleDescription(tr("按住名称查看详情"));
    } else {
        setAccessibleName(tr("%1 - %2, 暂无状态").arg(from, to));
        setAccessibleDescription(QString());
    }
    addEventButton_->setAccessibleName(tr("添加事项 %1 - %2").arg(from, to));
    addEventButton_->setAccessibleDescription(tr("打开事项编辑器, 记录这半小时"));
}

void SlotCell::contextMenuEvent(QContextMenuEvent* event) {
    // Only a recorded slot has something to remove.
    if (row_.isFree() || !removeBlock_) {
        // An ignored context event goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    removeBlock_(row_);
}

void SlotCell::handOver() {
    // With no open block set, the tap or long press does nothing.
    if (openBlock_) openBlock_(row_);
}

}  // namespace tolvane::app
