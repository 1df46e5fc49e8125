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
// the add button, hands the row over to the owner.
class SlotCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    using OpenBlock = std::function<void(const model::SlotRow&)>;

    explicit SlotCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setRow(const model::SlotRow& row);
    void setOpenBlock(OpenBlock block) { openBlock_ = std::move(block); }
    void setRemoveBlock(OpenBlock block) { removeBlock_ = std::move(block); }
    const model::SlotRow& row() const { return row_; }

    QLabel* timeLabel() const { return timeRange_; }
    QLabel* nameLabel() const { return name_; }
    toolkit::Button* addEventButton() const { return addEventButton_; }
    QLabel* categoryBadge() const { return badge_; }
    QColor badgeColor() const { return badgeColor_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void handOver();
    void setBadgeColor(const QColor& color);
    void describe(const QString& from, const QString& to);

    model::SlotRow row_;
    QLabel* timeRange_;
    QLabel* name_;
    toolkit::Button* addEventButton_;
    QLabel* badge_;
    QColor badgeColor_;
    OpenBlock openBlock_;
    OpenBlock removeBlock_;
};

}  // namespace tolvane::app
