#pragma once

#include <QColor>
#include <QLabel>
#include <vector>

#include "ui/GenericViewController.h"

namespace tolvane::chart {

class PieView;

// How the slots of the period loaded last divide among the five categories: a
// pie of their shares and a legend row for each. It keeps nothing between
// appearances: each one reads the chart data file and builds the screen anew.
class ChartScreen : public ui::GenericViewController {
    Q_OBJECT
public:
    // The chart's own palette, by position in the chart data file.
    static QColor sliceColor(std::size_t position);

    struct LegendRow {
        QLabel* box;
        QLabel* name;
        QLabel* share;
    };

    explicit ChartScreen(QObject* parent = nullptr);

    // What a person sees, for the screen's owner and its tests.
    QLabel* heading() const { return heading_; }
    PieView* pieView() const { return pie_; }
    const std::vector<LegendRow>& legend() const { return legend_; }

protected:
    void viewWillAppear(bool animated) override;

private:
    void rebuild();

    QLabel* heading_ = nullptr;
    PieView* pie_ = nullptr;
    std::vector<LegendRow> legend_;
};

}  // namespace tolvane::chart
