#include "overview/GridRowCell.h"

#include "model/Calendar.h"
#include "model/Slots.h"
#include "overview/GridLines.h"
#include "toolkit/Button.h"
#include "toolkit/Images.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::overview {

namespace {

using toolkit::rgb;

const QColor kLineColor = rgb(0xAAAAAA, 0.3);

}  // namespace

GridRowCell::GridRowCell(const QString& reuseIdentifier, const Layout& layout)
    : toolkit::TableViewCell(reuseIdentifier), layout_(layout) {
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
}

void GridRowCell::buildColumns(int columns) {
    delete slotLabel_;
    delete lines_;
    for (const Column& column : columns_) {
        delete column.label;
        delete column.button;
    }
    columns_.clear();
    resize(widthFor(columns), kRowHeight);

    slotLabel_ = ui::ViewHelpers::label(this, layout_.slotLabel.toAlignedRect(), rgb(0x85858A),
                                        toolkit::systemFont(layout_.slotFontSize), Qt::AlignCenter);
    columns_.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        const int x = kSlotColumnWidth + kDayColumnWidth * i;
        QLabel* label = ui::ViewHelpers::label(this, QRect(x, 0, kDayColumnWidth, kRowHeight), Qt::black,
                                               toolkit::systemFont(12), Qt::AlignCenter);
        label->setWordWrap(true);
        auto* button = new toolkit::Button(this);
        button->setGeometry(layout_.buttonX + kDayColumnWidth * i, 12, 18, 20);
        button->setTag(layout_.firstTag + i);
        connect(button, &QAbstractButton::clicked, this, [this, button] { tapped(button->tag()); });
        columns_.push_back({label, button, Qt::transparent});
    }

    std::vector<GridLines::Line> lines;
    lines.reserve(static_cast<std::size_t>(columns) + 1);
    for (int i = 0; i < columns; ++i)
        lines.push_back(
            {QRectF(kSlotColumnWidth + kDayColumnWidth * i, 0, layout_.lineWidth, layout_.lineHeight), kLineColor});
    lines.push_back({QRectF(0, layout_.bottomLineY, widthFor(columns), layout_.bottomLineHeight), kLineColor});
    lines_ = new GridLines(this);
    lines_->setLines(std::move(lines));
    lines_->raise();

    slotLabel_->show();
    lines_->show();
    for (const Column& column : columns_) {
        column.label->show();
        column.button->show();
    }
}

void GridRowCell::resizeEvent(QResizeEvent* event) {
    toolkit::TableViewCell::resizeEvent(event);
    if (lines_) lines_->setGeometry(rect());
}

QLabel* GridRowCell::columnLabel(int column) const {
    return column >= 0 && column < columnCount() ? columns_[static_cast<std::size_t>(column)].label : nullptr;
}

toolkit::Button* GridRowCell::addButton(int column) const {
    return column >= 0 && column < columnCount() ? columns_[static_cast<std::size_t>(column)].button : nullptr;
}

QColor GridRowCell::columnColor(int column) const {
    return column >= 0 && column < columnCount() ? columns_[static_cast<std::size_t>(column)].color : QColor();
}

void GridRowCell::setEntries(std::vector<model::SlotRow> entries, int row) {
    entries_ = std::move(entries);
    slotLabel_->setText(tr(layout_.slotFormat).arg(row + 1));
    const QPixmap addImage = toolkit::imageNamed(QStringLiteral("addEvent.png"));
    const std::size_t filled = std::min(entries_.size(), columns_.size());
    for (std::size_t i = 0; i < filled; ++i) {
        const model::SlotRow& entry = entries_[i];
        Column& column = columns_[i];
        const std::string category = entry.event ? entry.event->category : std::string();
        column.label->setText(entry.event ? toolkit::text(entry.event->name) : QString());
        // A text outside the five categories leaves the column clear.
        const QColor color =
            model::slots::isCategory(category) ? rgb(model::slots::categoryColor(category)) : QColor(Qt::transparent);
        if (color != column.color) {
            column.color = color;
            column.label->setAutoFillBackground(color.alpha() > 0);
            if (color.alpha() > 0) ui::ViewHelpers::setBackgroundColor(column.label, color);
        }
        // The button stays and keeps taking taps without its image.
        column.button->setBackgroundImage(category.empty() ? addImage : QPixmap());
        describe(column, entry);
    }
}

void GridRowCell::describe(Column& column, const model::SlotRow& entry) {
    namespace cal = model::calendar;
    // The column's day in the neutral ISO form, so that a screen reader tells the columns apart.
    const std::optional<model::Moment> start = cal::momentOf(entry.start);
    const std::string day = start ? cal::formatMoment(*start, cal::kIsoDatePattern) : std::string();
    const QString when = tr("%1 %2 - %3")
                             .arg(toolkit::text(day), toolkit::text(cal::edgeTextOfStamp(entry.start)),
                                  toolkit::text(cal::edgeTextOfStamp(entry.end)));
    if (entry.event) {
        column.button->setAccessibleName(
            tr("%1, %2, %3").arg(when, toolkit::text(entry.event->name), toolkit::text(entry.event->category)));
        column.button->setAccessibleDescription(tr("打开事项编辑器"));
    } else {
        column.button->setAccessibleName(tr("添加事项 %1").arg(when));
        column.button->setAccessibleDescription(tr("打开事项编辑器, 记录这半小时"));
    }
}

void GridRowCell::tapped(int tag) {
    const int column = tag - layout_.firstTag;
    if (column < 0 || static_cast<std::size_t>(column) >= entries_.size() || !tapBlock_) return;
    tapBlock_(entries_[static_cast<std::size_t>(column)]);
}

}  // namespace tolvane::overview
