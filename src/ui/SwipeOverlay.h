#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

namespace tolvane::ui {

// A clear sheet over a screen while one of its swipe rows is open. It leaves a
// passage over the open row, so the row's buttons and content work as usual;
// a touch anywhere else lands on the sheet, is reported, and does nothing else.
class SwipeOverlay : public QWidget {
    Q_OBJECT
public:
    explicit SwipeOverlay(QWidget* parent = nullptr);

    // The open row's frame in the overlay's parent's coordinates.
    void setPassage(const QRect& frame);
    QRect passage() const { return passage_; }

    std::function<void()> onTouchOutside;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void updateMask();
    QRect passage_;
};

}  // namespace tolvane::ui
