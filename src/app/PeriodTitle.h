#pragma once

#include <QAbstractButton>
#include <QLabel>

namespace tolvane::app {

// The title of the main screen's bar: the period on screen, on two lines (a day
// and its weekday line) or one (a week or a month). A tap opens the view menu.
class PeriodTitle : public QAbstractButton {
    Q_OBJECT
public:
    explicit PeriodTitle(QWidget* parent = nullptr);

    void setUpLabelText(const QString& text);
    void setDownLabelText(const QString& text);
    const QString& upLabelText() const { return upLabelText_; }
    const QString& downLabelText() const { return downLabelText_; }
    // 0: two lines; anything else: one line showing the upper text.
    void setType(int type);

    QLabel* upLabel() const { return upLabel_; }
    QLabel* downLabel() const { return downLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* upLabel_;
    QLabel* downLabel_;
    QString upLabelText_, downLabelText_;
};

}  // namespace tolvane::app
