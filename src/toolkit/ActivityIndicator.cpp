/*
 * Draws a spinner of twelve spokes whose brightest spoke advances one step per timer tick. The
 * timer only moves phase_ and asks for a repaint, and paintEvent derives each spoke's fade from
 * phase_.
 */
#include "toolkit/ActivityIndicator.h"

#include <QPainter>
#include <algorithm>

namespace tolvane::toolkit {

namespace {
constexpr int kSpokes = 12;
}

ActivityIndicator::ActivityIndicator(QWidget* parent, const QColor& color) : QWidget(parent), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // About 83 ms per step, so the head goes round in roughly a second.
    spin_.setInterval(1000 / kSpokes);
    connect(&spin_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % kSpokes;
        update();
    });
    hide();
}

void ActivityIndicator::startAnimating() {
    if (!spin_.isActive()) spin_.start();
    show();
}

void ActivityIndicator::stopAnimating() {
    spin_.stop();
    hide();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the phase is the head; the others fade behind it.
        const int age = (phase_ - i + kSpokes) % kSpokes;
        QColor spoke = color_;
        // Alpha falls linearly from 1 at the head to 0.25 for the spoke eleven steps behind; with
        // phase_ 3, spoke 2 is one step behind at about 0.93.
        spoke.setAlphaF(static_cast<float>(1.0 - 0.75 * age / (kSpokes - 1)));
        painter.save();
        painter.rotate(360.0 * i / kSpokes);
        painter.setPen(QPen(spoke, radius * 0.22, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}

}  // namespace tolvane::toolkit
