#pragma once

#include <QColor>
#include <QLabel>
#include <QRectF>
#include <functional>
#include <limits>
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
//
// A month row is far wider than the screen, and showing or hiding a row of 31
// labels and 31 buttons costs more than the whole frame. So only the columns
// over the shown span have widgets on screen: a column gets its widgets the
// first time it comes into the span, is filled when it comes in after the
// row's entries changed, and is hidden when it leaves.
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
    // The part of the row in view, from x `left` up to `right` (the row's
    // coordinates): the columns over it are shown, the others hidden. Every
    // column is shown until the row is told otherwise.
    void setShownSpan(int left, int right);
    void setTapBlock(TapBlock block) { tapBlock_ = std::move(block); }

    const std::vector<model::SlotRow>& entries() const { return entries_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    QLabel* slotLabel() const { return slotLabel_; }
    // A column's widgets and colour, showing the column's entry. A column
    // outside the shown span gets them when asked for, and stays hidden.
    QLabel* columnLabel(int column) const;
    toolkit::Button* addButton(int column) const;
    // The column label's background: a category's colour, or transparent.
    QColor columnColor(int column) const;
    // Whether the column has widgets yet: only those that were in view do.
    bool hasColumnWidgets(int column) const;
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

    void prepareForReuse() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Column {
        QLabel* label = nullptr;  // with the button, made on first need
        toolkit::Button* button = nullptr;
        QColor color = Qt::transparent;
        bool filled = true;  // shows its entry, or there is none to show
    };

    bool inShownSpan(int column) const;
    // The column with its widgets, showing its entry.
    Column& filledColumn(int column) const;
    void makeWidgets(int column) const;
    // Shows the columns over the span (filled), hides the others.
    void applyShownSpan();
    void tapped(int tag);
    // What a screen reader says of a column's button.
    void describe(Column& column, const model::SlotRow& entry) const;

    const Layout layout_;
    QLabel* slotLabel_ = nullptr;
    // Widgets and fillings come on demand, from const accessors too.
    mutable std::vector<Column> columns_;
    int shownLeft_ = std::numeric_limits<int>::min();
    int shownRight_ = std::numeric_limits<int>::max();
    GridLines* lines_ = nullptr;
    std::vector<model::SlotRow> entries_;
    TapBlock tapBlock_;
};

}  // namespace tolvane::overview
