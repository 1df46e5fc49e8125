#include "chart/ChartScreen.h"

#include <QFontMetrics>
#include <algorithm>
#include <array>

#include "chart/PieView.h"
#include "model/CategoryNames.h"
#include "model/ChartFile.h"
#include "toolkit/Display.h"
#include "toolkit/Style.h"
#include "ui/BusyHUD.h"
#include "ui/ViewHelpers.h"

namespace tolvane::chart {

namespace {

using toolkit::rgb;

const QColor kLegendText = rgb(0x484850);

QLabel* label(QWidget* parent, const QRect& frame, const QString& text, const QColor& color, double points) {
    QLabel* l = ui::ViewHelpers::label(parent, frame, color, toolkit::systemFont(points), Qt::AlignCenter);
    l->setText(text);
    l->show();
    return l;
}

}  // namespace

QColor ChartScreen::sliceColor(std::size_t position) {
    const auto& order = model::Category::kChartOrder;
    return position < order.size() ? rgb(model::Category(order[position]).color()) : PieSlice().color;
}

ChartScreen::ChartScreen(QObject* parent)
    : ui::GenericViewController(parent), figures_([] { return model::ChartFile::readValues(); }) {}

void ChartScreen::viewWillAppear(bool animated) {
    // Whatever the last appearance built goes first.
    // The busy indicator, if one was up, goes with the rest.
    for (QWidget* child : view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    legend_.clear();
    pie_ = nullptr;
    ui::GenericViewController::viewWillAppear(animated);
    rebuild();
}

void ChartScreen::rebuild() {
    QWidget* v = view();
    ui::ViewHelpers::setBackgroundColor(v, Qt::white);
    titleLabel()->setText(tr("Pie Chart"));
    heading_ = label(v, QRect(10, 12, 300, 30), tr("统计结果如下"), rgb(0x99CC33), 18);
    if (counting_) {
        // Figures of another period would pass for these: none until they are counted.
        ui::BusyHUD::showHUDAddedTo(v, false);
        return;
    }

    // The pie's frame reaches past the sides of a 320-point view, centring the pie on it.
    const bool tall = toolkit::Display::isTall();
    const int screenHeight = tall ? 548 : 460;
    const int lift = tall ? 120 : 80;
    const int viewWidth = v->width();
    const int chartHeight = static_cast<int>(2 * (viewWidth / 3.0) + 90);
    const int chartWidth = viewWidth + 90;
    pie_ = new PieView(v);
    pie_->setGeometry((320 - chartWidth) / 2, (screenHeight - chartHeight) / 2 - lift, chartWidth, chartHeight);
    pie_->setDiameter(chartWidth / 2);
    pie_->show();

    // A file that cannot be read leaves the heading alone on the screen.
    const auto values = (figures_ ? figures_() : std::nullopt).value_or(std::vector<std::string>{});
    const int legendTop = screenHeight - (tall ? 240 : 200);
    // The names' column is as wide as the longest name, at least 70 points; the shares follow it.
    int nameWidth = 70;
    for (const model::Category::Kind kind : model::Category::kChartOrder)
        nameWidth = std::max(nameWidth, QFontMetrics(toolkit::systemFont(14))
                                            .horizontalAdvance(toolkit::text(model::categoryNames::shown(kind))));
    std::vector<PieSlice> slices;
    for (std::size_t i = 0; i < values.size(); ++i) {
        PieSlice slice({}, model::ChartFile::shareOf(values[i]));
        slice.color = sliceColor(i);
        const int y = 20 * static_cast<int>(i) + legendTop;
        LegendRow row{label(v, QRect(50, y, 50, 20), {}, Qt::black, 14), nullptr, nullptr};
        ui::ViewHelpers::setBackgroundColor(row.box, slice.color);
        // Past the five categories an entry has a slice and a box, but no words.
        const bool named = i < model::Category::kChartOrder.size();
        const QString name = named ? toolkit::text(model::categoryNames::shown(model::Category::kChartOrder[i])) : QString();
        const QString share = named ? toolkit::text(values[i]) + QStringLiteral(" %") : QString();
        // The box carries the colour; the words stay dark, readable beside the yellow as beside the red.
        row.name = label(v, QRect(110, y, nameWidth, 20), name, kLegendText, 14);
        row.share = label(v, QRect(110 + nameWidth, y, 80, 20), share, kLegendText, 14);
        legend_.push_back(row);
        slices.push_back(std::move(slice));
    }
    pie_->setSlices(std::move(slices));
}

}  // namespace tolvane::chart
