#pragma once

#include "overview/GridRowCell.h"

namespace tolvane::overview {

// A grid row of the week: seven day columns, built once and refilled on reuse.
class WeekRowCell : public GridRowCell {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    // Column i's button answers to tag 1007 + i.
    static constexpr int kFirstTag = 1007;

    explicit WeekRowCell(const QString& reuseIdentifier);
};

}  // namespace tolvane::overview
