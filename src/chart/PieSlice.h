#pragma once

#include <QColor>
#include <QString>

namespace tolvane::chart {

// One slice of the pie: a share in percent of a fixed whole of 100, its
// colour, and where it ran at the last drawing (degrees clockwise from 12
// o'clock).
struct PieSlice {
    PieSlice() = default;
    PieSlice(QString title, float value) : title(std::move(title)), value(value) {}

    QString title;  // may be empty: the chart data file names none
    float value = 0;
    QColor color = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    float startDegrees = 0;
    float endDegrees = 0;
};

}  // namespace tolvane::chart
