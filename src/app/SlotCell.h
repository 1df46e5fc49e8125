#pragma once

#include <QLabel>
#include <functional>

#include "model/Types.h"
#include "toolkit/TableViewCell.h"

namespace tolvane::toolkit {
class Button;
}

namespace tolvane::app {

// One half-hour slot of the day list: its time range, the name of what was
// recorded and a category badge in the category's colour; a free slot shows an
// add button and a grey "暂无状态" badge. A long press on the name, or a tap on
// the add button, hands the row back to the owner.
class SlotCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    using LongPressBlock = std::function<void(const model::SlotRow&)>;

    explicit SlotCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setRow(const model::SlotRow& row);
    void setLongPressBlock(LongPressBlock block) { longPressBlock_ = std::move(block); }
    const model::SlotRow& row() const { return row_; }

    QLabel* timeLabel() const { return time_; }
    QLabel* contextLabel() const { return context_; }
    toolkit::Button* addEventButton() const { return addEventBtn_; }
    QLabel* statusLabel() const { return status_; }
    QColor statusColor() const { return statusColor_; }

private:
    void labelContextPress();
    void setStatusColor(const QColor& color);

    model::SlotRow row_;
    QLabel* time_;
    QLabel* context_;
    toolkit::Button* addEventBtn_;
    QLabel* status_;
    QColor statusColor_;
    LongPressBlock longPressBlock_;
};

}  // namespace tolvane::app
