#pragma once

#include "overview/GridRowCell.h"

namespace tolvane::overview {

// A grid row of the month: as many day columns as it is told, rebuilt when the
// shown month has another number of days. Column i's button answers to tag i.
class MonthRowCell : public GridRowCell {
    Q_OBJECT
public:
    explicit MonthRowCell(const QString& reuseIdentifier);

    // Builds the row anew for `days` columns.
    void setColumnCount(int days) { buildColumns(days); }
};

}  // namespace tolvane::overview
