#pragma once

#include <QColor>
#include <QLabel>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/GenericViewController.h"

namespace tolvane::chart {

class PieView;

// How the slots of a period divide among the five categories: a pie of their
// shares and a legend row for each, every slice and legend box in its
// category's own colour. It keeps nothing between appearances: each one asks
// for the figures and builds the screen anew.
class ChartScreen : public ui::GenericViewController {
    Q_OBJECT
public:
    // The value texts in chart order ("12.50"); nothing when they cannot be had.
    using Figures = std::function<std::optional<std::vector<std::string>>()>;

    // The colour of an entry by its position in chart order (Category::kChartOrder):
    // its category's; grey past the five.
    static QColor sliceColor(std::size_t position);

    struct LegendRow {
        QLabel* box;
        QLabel* name;
        QLabel* share;
    };

    explicit ChartScreen(QObject* parent = nullptr);

    // Where each appearance takes its figures from: at first the chart data
    // file (the period loaded last by anyone); the main screen hands in those
    // of the period it shows.
    void setFigures(Figures figures) { figures_ = std::move(figures); }
    // While the figures are still being counted the screen says so instead of
    // showing any; the next appearance after it ends shows them.
    void setCounting(bool counting) { counting_ = counting; }
    bool isCounting() const { return counting_; }

    // What a person sees, for the screen's owner and its tests.
    QLabel* heading() const { return heading_; }
    PieView* pieView() const { return pie_; }
    const std::vector<LegendRow>& legend() const { return legend_; }

protected:
    void viewWillAppear(bool animated) override;

private:
    void rebuild();

    Figures figures_;
    bool counting_ = false;
    QLabel* heading_ = nullptr;
    PieView* pie_ = nullptr;
    std::vector<LegendRow> legend_;
};

}  // namespace tolvane::chart
