#pragma once

#include <QWidget>
#include <vector>

#include "chart/PieSlice.h"

namespace tolvane::chart {

// A pie on a white disc with a soft shadow. Slices are shares of a fixed whole
// of 100, drawn in order clockwise from 12 o'clock with white outlines; what
// they leave of the disc stays white. With no slices nothing is drawn, not
// even the disc.
class PieView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kShadowBlur = 15;

    explicit PieView(QWidget* parent = nullptr);

    void setSlices(std::vector<PieSlice> slices);
    // The slices as last drawn (their start and end angles included).
    const std::vector<PieSlice>& slices() const { return slices_; }
    // In points; 0 lets the pie take min(width, height) - 30 at its next drawing.
    void setDiameter(int diameter);
    int diameter() const { return diameter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PieSlice> slices_;
    int diameter_ = 0;
};

}  // namespace tolvane::chart
