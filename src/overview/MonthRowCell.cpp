/*
 * Sets up a month grid row with its own layout values and no columns; the month screen gives it
 * its day count later through setColumnCount.
 */
#include "overview/MonthRowCell.h"

namespace tolvane::overview {

MonthRowCell::MonthRowCell(const QString& reuseIdentifier)
    : GridRowCell(reuseIdentifier, Layout{.slotLabel = QRectF(0, 7.5, 60, 30),
                                          .slotFontSize = 12,
                                          .slotFormat = QT_TRANSLATE_NOOP("tolvane::overview::GridRowCell", "第 %1 枚"),
                                          .buttonX = 90,
                                          .firstTag = 0,
                                          .lineWidth = 0.5,
                                          .lineHeight = 44.5,
                                          .bottomLineY = 44.5,
                                          .bottomLineHeight = 0.5}) {
    // No columns yet: their number depends on the month shown.
    buildColumns(0);
}

}  // namespace tolvane::overview
