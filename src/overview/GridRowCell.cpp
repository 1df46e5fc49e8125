/*
 * Lays out one grid row whose day columns get their label and button only when first needed, and
 * are filled from the row's entries only when shown or asked for. buildColumns tears down and
 * recreates the slot label, the hairlines and empty column records. setShownSpan and setEntries
 * both end in applyShownSpan, which fills and shows the columns over the span and hides the rest.
 * Each column's filled flag links these steps: setEntries clears it, and filledColumn sets it
 * after writing text, colour, image and screen-reader words. A tap maps the button's tag back to a
 * column and hands that column's entry to the tap block.
 */
#include "overview/GridRowCell.h"

#include "model/Calendar.h"
#include "model/CategoryNames.h"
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
    // Fresh columns count as filled and entries_ is empty, so nothing is written into them until
    // setEntries marks them for filling.
    columns_.assign(static_cast<std::size_t>(columns), Column{});
    entries_.clear();
    resize(widthFor(columns), kRowHeight);

    slotLabel_ = ui::ViewHelpers::label(this, layout_.slotLabel.toAlignedRect(), rgb(0x85858A),
                                        toolkit::systemFont(layout_.slotFontSize), Qt::AlignCenter);
    std::vector<GridLines::Line> lines;
    lines.reserve(static_cast<std::size_t>(columns) + 1);
    // One vertical hairline at each day column's left edge, e.g. column 2 at x = 60 + 85 * 2 =
    // 230, then one line along the bottom across the whole width.
    for (int i = 0; i < columns; ++i)
        lines.push_back(
            {QRectF(kSlotColumnWidth + kDayColumnWidth * i, 0, layout_.lineWidth, layout_.lineHeight), kLineColor});
    lines.push_back({QRectF(0, layout_.bottomLineY, widthFor(columns), layout_.bottomLineHeight), kLineColor});
    // Made before any column widgets, so that makeWidgets can stack labels and buttons under it.
    lines_ = new GridLines(this);
    lines_->setLines(std::move(lines));

    slotLabel_->show();
    lines_->show();
    // Only columns over the current span get widgets here; with the default unbounded span that is
    // every column, so a span set before building keeps a wide row cheap.
    applyShownSpan();
}

void GridRowCell::makeWidgets(int index) const {
    Column& column = columns_[static_cast<std::size_t>(index)];
    // Called from const accessors; the widgets are parented to the cell itself, so the cast
    // reaches the non-const widget.
    auto* self = const_cast<GridRowCell*>(this);
    const int x = kSlotColumnWidth + kDayColumnWidth * index;
    column.label = ui::ViewHelpers::label(self, QRect(x, 0, kDayColumnWidth, kRowHeight), Qt::black,
                                          toolkit::systemFont(12), Qt::AlignCenter);
    column.label->setWordWrap(true);
    column.button = new toolkit::Button(self);
    // The button's x is the layout's offset within the column, e.g. month column 3 at 90 + 85 * 3
    // = 345, 12 down, 18 by 20.
    column.button->setGeometry(layout_.buttonX + kDayColumnWidth * index, 12, 18, 20);
    column.button->setTag(layout_.firstTag + index);
    connect(column.button, &QAbstractButton::clicked, self,
            [self, button = column.button] { self->tapped(button->tag()); });
    // Under the lines, which lie on the label's edge; hidden until shown on purpose.
    column.label->stackUnder(lines_);
    column.button->stackUnder(lines_);
    column.label->hide();
    column.button->hide();
}

GridRowCell::Column& GridRowCell::filledColumn(int index) const {
    Column& column = columns_[static_cast<std::size_t>(index)];
    if (!column.label) makeWidgets(index);
    // A filled column returns at once; one past the entries is only marked filled, so it keeps
    // what it showed.
    if (column.filled) return column;
    column.filled = true;
    if (static_cast<std::size_t>(index) >= entries_.size()) return column;
    const model::SlotRow& entry = entries_[static_cast<std::size_t>(index)];
    // A free slot takes a default Category for the colour and image choices below.
    const model::Category category = entry.event ? entry.event->category : model::Category();
    column.label->setText(entry.event ? toolkit::text(entry.event->name) : QString());
    // A text outside the five categories leaves the column clear.
    const QColor color = category.isKnown() ? rgb(category.color()) : QColor(Qt::transparent);
    // Background and autofill are touched only when the colour changes, so refilling with the same
    // category costs no restyle.
    if (color != column.color) {
        column.color = color;
        column.label->setAutoFillBackground(color.alpha() > 0);
        if (color.alpha() > 0) ui::ViewHelpers::setBackgroundColor(column.label, color);
    }
    // The button stays and keeps taking taps without its image.
    column.button->setBackgroundImage(category.isNone() ? toolkit::imageNamed(QStringLiteral("addEvent.png"))
                                                       : QPixmap());
    describe(column, entry);
    return column;
}

bool GridRowCell::inShownSpan(int column) const {
    const int left = kSlotColumnWidth + kDayColumnWidth * column;
    // Overlap with exclusive edges: for a span 0 to 320, column 3 (x 315 to 400) is in, column 4
    // (starting at 400) is not.
    return left < shownRight_ && left + kDayColumnWidth > shownLeft_;
}

void GridRowCell::setShownSpan(int left, int right) {
    // Repeated calls with the same span skip the pass over the columns.
    if (left == shownLeft_ && right == shownRight_) return;
    shownLeft_ = left;
    shownRight_ = right;
    applyShownSpan();
}

void GridRowCell::applyShownSpan() {
    for (int i = 0; i < columnCount(); ++i) {
        if (inShownSpan(i)) {
            const Column& column = filledColumn(i);
            // Only a change of visibility costs: a column already shown is left alone.
            if (column.label->isHidden()) column.label->show();
            if (column.button->isHidden()) column.button->show();
        } else if (const Column& column = columns_[static_cast<std::size_t>(i)]; column.label) {
            if (!column.label->isHidden()) column.label->hide();
            if (!column.button->isHidden()) column.button->hide();
        }
    }
}

void GridRowCell::prepareForReuse() {
    toolkit::TableViewCell::prepareForReuse();
    // New entries come right after: what comes into view meanwhile waits for them.
    entries_.clear();
}

void GridRowCell::resizeEvent(QResizeEvent* event) {
    toolkit::TableViewCell::resizeEvent(event);
    // GridLines takes its parent's size only when built, so the hairlines are stretched here to
    // keep covering the whole row.
    if (lines_) lines_->setGeometry(rect());
}

bool GridRowCell::hasColumnWidgets(int column) const {
    return column >= 0 && column < columnCount() && columns_[static_cast<std::size_t>(column)].label;
}

QLabel* GridRowCell::columnLabel(int column) const {
    return column >= 0 && column < columnCount() ? filledColumn(column).label : nullptr;
}

toolkit::Button* GridRowCell::addButton(int column) const {
    return column >= 0 && column < columnCount() ? filledColumn(column).button : nullptr;
}

QColor GridRowCell::columnColor(int column) const {
    return column >= 0 && column < columnCount() ? filledColumn(column).color : QColor();
}

void GridRowCell::setEntries(std::vector<model::SlotRow> entries, int row) {
    entries_ = std::move(entries);
    // The shown number is one-based: row 0 reads as slot 1 through the layout's format.
    slotLabel_->setText(tr(layout_.slotFormat).arg(row + 1));
    const std::size_t filled = std::min(entries_.size(), columns_.size());
    // Only columns that have an entry are marked for refilling; the shown ones are refilled by
    // applyShownSpan below, the others when they come into view or are asked for.
    for (std::size_t i = 0; i < filled; ++i) columns_[i].filled = false;
    applyShownSpan();
}

void GridRowCell::describe(Column& column, const model::SlotRow& entry) const {
    namespace cal = model::calendar;
    // The column's day in the neutral ISO form, so that a screen reader tells the columns apart.
    const std::string day = cal::formatMoment(entry.start, cal::kIsoDatePattern);
    const QString when = tr("%1 %2 - %3")
                             .arg(toolkit::text(day), toolkit::text(cal::edgeTextOf(entry.start)),
                                  toolkit::text(cal::edgeTextOf(entry.end)));
    // A recorded slot names its event and category; a free one offers to record that half hour.
    if (entry.event) {
        column.button->setAccessibleName(tr("%1, %2, %3")
                                             .arg(when, toolkit::text(entry.event->name),
                                                  toolkit::text(model::categoryNames::shown(entry.event->category))));
        column.button->setAccessibleDescription(tr("打开事项编辑器"));
    } else {
        column.button->setAccessibleName(tr("添加事项 %1").arg(when));
        column.button->setAccessibleDescription(tr("打开事项编辑器, 记录这半小时"));
    }
}

void GridRowCell::tapped(int tag) {
    const int column = tag - layout_.firstTag;
    // A tag outside the entries, or no tap block set, leaves the tap unanswered.
    if (column < 0 || static_cast<std::size_t>(column) >= entries_.size() || !tapBlock_) return;
    tapBlock_(entries_[static_cast<std::size_t>(column)]);
}

}  // namespace tolvane::overview
