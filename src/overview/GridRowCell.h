#pragma once

#include <QColor>
#include <QLabel>
#include <QRectF>
#include <functional>
#include <vector>

#include "model/Types.h"
#include "toolkit/TableViewCell.h"

namespace tolvane::toolkit {
class Button;
}

namespace tolvane::overview {

class GridLines;

// One row of the week or month grid: one slot across every shown day. In front
// the slot's number, then per day a column with the event's name on its
// category's colour, or an add button when the slot is free. A tap on a
// column (its button stays there, without image, over a recorded slot) hands
// that day's slot row to the owner. Filling only changes texts, colours and
// images; the week and the month lay the row out a little differently.
class GridRowCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    using TapBlock = std::function<void(const model::SlotRow&)>;

    static constexpr int kSlotColumnWidth = 60;
    static constexpr int kDayColumnWidth = 85;
    static constexpr int kRowHeight = 45;
    // The grid's width for n days.
    static constexpr int widthFor(int days) { return kSlotColumnWidth + kDayColumnWidth * days; }

    // Fills the row `row` (slot row + 1 is the number shown) with one entry per
    // column; columns past the entries keep what they showed.
    void setEntries(std::vector<model::SlotRow> entries, int row);
    void setTapBlock(TapBlock block) { tapBlock_ = std::move(block); }

    const std::vector<model::SlotRow>& entries() const { return entries_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    QLabel* slotLabel() const { return slotLabel_; }
    QLabel* columnLabel(int column) const;
    toolkit::Button* addButton(int column) const;
    // The column label's background: a category's colour, or transparent.
    QColor columnColor(int column) const;
    GridLines* lines() const { return lines_; }

protected:
    // Where things go: the week's row and the month's differ in these.
    struct Layout {
        QRectF slotLabel;
        double slotFontSize;
        const char* slotFormat;  // translated in this class's context, with %1 for the slot number
        int buttonX;             // of column 0; the next ones 85 further
        int firstTag;            // column 0's button tag
        double lineWidth;        // of the vertical lines
        double lineHeight;
        double bottomLineY;
        double bottomLineHeight;
    };

    GridRowCell(const QString& reuseIdentifier, const Layout& layout);
    // Builds the row for `columns` days, anew: whatever the row held goes.
    void buildColumns(int columns);

    void resizeEvent(QResizeEvent* event) override;

private:
    struct Column {
        QLabel* label;
        toolkit::Button* button;
        QColor color;
    };

    void tapped(int tag);
    // What a screen reader says of a column's button.
    void describe(Column& column, const model::SlotRow& entry);

    const Layout layout_;
    QLabel* slotLabel_ = nullptr;
    std::vector<Column> columns_;
    GridLines* lines_ = nullptr;
    std::vector<model::SlotRow> entries_;
    TapBlock tapBlock_;
};

}  // namespace tolvane::overview
