#include "overview/WeekRowCell.h"

namespace tolvane::overview {

WeekRowCell::WeekRowCell(const QString& reuseIdentifier)
    : GridRowCell(reuseIdentifier, Layout{.slotLabel = QRectF(0, 0, 60, 45),
                                          .slotFontSize = 14,
                                          .slotFormat = QT_TRANSLATE_NOOP("tolvane::overview::GridRowCell", "第%1枚"),
                                          .buttonX = 98,
                                          .firstTag = kFirstTag,
                                          .lineWidth = 1,
                                          .lineHeight = 44,
                                          .bottomLineY = 44,
                                          .bottomLineHeight = 1}) {
    buildColumns(kDays);
}

}  // namespace tolvane::overview
