#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace tolvane::toolkit {

// The phone's small spinning wheel: twelve spokes, the brightest one turning.
// Hidden while stopped.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(QWidget* parent = nullptr, const QColor& color = QColor(0x80, 0x80, 0x80));

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return spin_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    QTimer spin_;
    int phase_ = 0;
};

}  // namespace tolvane::toolkit
