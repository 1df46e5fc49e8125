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

    enum class Layout {
        TwoLines,  // a day over its weekday line, in small type
        OneLine,   // the upper text alone, larger
    };

    void setUpperText(const QString& text);
    void setLowerText(const QString& text);
    const QString& upperText() const { return upperText_; }
    const QString& lowerText() const { return lowerText_; }
    void setLayout(Layout layout);
    Layout layout() const { return layout_; }

    QLabel* upperLabel() const { return upperLabel_; }
    QLabel* lowerLabel() const { return lowerLabel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A screen reader reads what the labels show.
    void describe();

    QLabel* upperLabel_;
    QLabel* lowerLabel_;
    QString upperText_, lowerText_;
    Layout layout_ = Layout::TwoLines;
};

}  // namespace tolvane::app
