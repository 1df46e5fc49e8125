#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <vector>

namespace tolvane::overview {

// The hairlines of the grid, drawn over the row's or the header's labels
// (they lie on their edges) and letting every touch through. Lines of half a
// point cover half a pixel's worth.
class GridLines : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QRectF frame;
        QColor color;
    };

    explicit GridLines(QWidget* parent);

    void setLines(std::vector<Line> lines);
    const std::vector<Line>& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Line> lines_;
};

}  // namespace tolvane::overview
