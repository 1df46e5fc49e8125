/*
 * Draws the main screen's period title as a button: two white labels, with a small arrow image
 * painted to their right. setLayout switches between two small lines in the left 80 pixels and one
 * larger line filling the 44-pixel height, and hides the lower label by giving it zero size. Every
 * change of text or layout rebuilds the accessible name, so a screen reader reads both texts only
 * in the two-line layout.
 */
#include "app/PeriodTitle.h"

#include <QPainter>

#include "toolkit/Images.h"
#include "toolkit/Style.h"

namespace tolvane::app {

namespace {

// A style sheet, not a palette: the navigation bar styles what it holds, and a
// palette colour would lose to that.
QLabel* whiteLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Clicks pass through the labels, so a tap anywhere on the title reaches the button's own
    // click handling.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

PeriodTitle::PeriodTitle(QWidget* parent)
    : QAbstractButton(parent), upperLabel_(whiteLabel(this)), lowerLabel_(whiteLabel(this)) {
    resize(95, 44);
    setFocusPolicy(Qt::NoFocus);
    // Fonts and geometry are set only in setLayout, so this call is what gives the labels any size
    // at all.
    setLayout(Layout::TwoLines);
    setAccessibleDescription(tr("选择按天、按周或按月查看"));
}

void PeriodTitle::describe() {
    setAccessibleName(layout_ == Layout::TwoLines ? upperText_ + QLatin1Char(' ') + lowerText_ : upperText_);
}

void PeriodTitle::setUpperText(const QString& text) {
    upperText_ = text;
    upperLabel_->setText(text);
    describe();
}

void PeriodTitle::setLowerText(const QString& text) {
    lowerText_ = text;
    lowerLabel_->setText(text);
    describe();
}

void PeriodTitle::setLayout(Layout layout) {
    layout_ = layout;
    describe();
    if (layout == Layout::TwoLines) {
        upperLabel_->setFont(toolkit::systemFont(12));
        lowerLabel_->setFont(toolkit::systemFont(12));
        upperLabel_->setGeometry(0, 4, 80, 18);
        lowerLabel_->setGeometry(0, 22, 80, 16);
    } else {
        upperLabel_->setFont(toolkit::systemFont(16));
        lowerLabel_->setFont(toolkit::systemFont(16));
        upperLabel_->setGeometry(0, 0, 80, 44);
        // A zero-size lower label keeps its text, so switching back to TwoLines shows it again.
        lowerLabel_->setGeometry(0, 0, 0, 0);
    }
}

void PeriodTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The arrow fills the 10 pixels right of the 80-pixel label column and is centred in the
    // 44-pixel height: 19 + 6/2 = 22.
    painter.drawPixmap(QRect(80, 19, 10, 6), toolkit::imageNamed(QStringLiteral("nav_accImage")));
}

}  // namespace tolvane::app
