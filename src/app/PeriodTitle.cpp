#include "app/PeriodTitle.h"

#include <QPainter>

#include "toolkit/Images.h"
#include "toolkit/Style.h"

namespace tolvane::app {

namespace {

QLabel* whiteLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

PeriodTitle::PeriodTitle(QWidget* parent)
    : QAbstractButton(parent), upLabel_(whiteLabel(this)), downLabel_(whiteLabel(this)) {
    resize(95, 44);
    setFocusPolicy(Qt::NoFocus);
    setType(0);
}

void PeriodTitle::setUpLabelText(const QString& text) {
    upLabelText_ = text;
    upLabel_->setText(text);
}

void PeriodTitle::setDownLabelText(const QString& text) {
    downLabelText_ = text;
    downLabel_->setText(text);
}

void PeriodTitle::setType(int type) {
    if (type == 0) {
        upLabel_->setFont(toolkit::systemFont(12));
        downLabel_->setFont(toolkit::systemFont(12));
        upLabel_->setGeometry(0, 4, 80, 18);
        downLabel_->setGeometry(0, 22, 80, 16);
    } else {
        upLabel_->setFont(toolkit::systemFont(16));
        downLabel_->setFont(toolkit::systemFont(16));
        upLabel_->setGeometry(0, 0, 80, 44);
        downLabel_->setGeometry(0, 0, 0, 0);
    }
}

void PeriodTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(80, 19, 10, 6), toolkit::imageNamed(QStringLiteral("nav_accImage")));
}

}  // namespace tolvane::app
