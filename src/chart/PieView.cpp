#include "chart/PieView.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tolvane::chart {

namespace {

// The phone's shadow: black at a third of full strength, spread by a blur of
// 15 points, a Gaussian of half that deviation. Three box blurs of 15 pixels
// come within a few percent of it.
constexpr int kShadowAlpha = 85;
constexpr int kBoxRadius = 7;
constexpr int kShadowMargin = 2 * static_cast<int>(PieView::kShadowBlur);

// One box blur of the alpha rows of an image, along x (or along y when
// `vertical`), with the edges counting as transparent.
void boxBlur(QImage& image, bool vertical) {
    const int lines = vertical ? image.width() : image.height();
    const int length = vertical ? image.height() : image.width();
    const int window = 2 * kBoxRadius + 1;
    const qsizetype stride = image.bytesPerLine();
    uchar* bits = image.bits();
    std::vector<int> source(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        uchar* first = vertical ? bits + line : bits + line * stride;
        const qsizetype step = vertical ? stride : 1;
        auto at = [&](int i) -> uchar& { return first[i * step]; };
        for (int i = 0; i < length; ++i) source[static_cast<std::size_t>(i)] = at(i);
        int sum = 0;
        for (int i = 0; i <= kBoxRadius && i < length; ++i) sum += source[static_cast<std::size_t>(i)];
        for (int i = 0; i < length; ++i) {
            at(i) = static_cast<uchar>(sum / window);
            const int in = i + kBoxRadius + 1, out = i - kBoxRadius;
            if (in < length) sum += source[static_cast<std::size_t>(in)];
            if (out >= 0) sum -= source[static_cast<std::size_t>(out)];
        }
    }
}

// The disc's shadow for a diameter, with kShadowMargin around it; drawn once
// per diameter.
const QImage& shadowFor(int diameter) {
    static QHash<int, QImage> cache;
    if (auto it = cache.constFind(diameter); it != cache.constEnd()) return *it;
    const int side = diameter + 2 * kShadowMargin;
    QImage alpha(side, side, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, kShadowAlpha));
        painter.drawEllipse(QRectF(kShadowMargin, kShadowMargin, diameter, diameter));
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, false);
        boxBlur(alpha, true);
    }
    QImage shadow(side, side, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.fillRect(shadow.rect(), Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    return *cache.insert(diameter, shadow);
}

}  // namespace

PieView::PieView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void PieView::setSlices(std::vector<PieSlice> slices) {
    slices_ = std::move(slices);
    update();
}

void PieView::setDiameter(int diameter) {
    diameter_ = diameter;
    update();
}

void PieView::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    if (diameter_ == 0) diameter_ = std::max(0, std::min(w, h) - 30);
    const int d = diameter_;
    const QPointF corner((w - d) / 2.0, (h - d) / 2.0);
    // The slices' radius is a whole number of points, the disc's need not be.
    const int r = d / 2;
    const QPointF centre = corner + QPointF(r, r);
    if (slices_.empty() || d <= 0) return;
    const double total = 100;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(corner - QPointF(kShadowMargin, kShadowMargin), shadowFor(d));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(corner, QSizeF(d, d)));

    const QRectF arcBox(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    const QPen outline(Qt::white, 1);
    double next = 0;
    for (PieSlice& slice : slices_) {
        const double sweep = slice.value / total * 360;
        // Qt counts angles anticlockwise from 3 o'clock: 12 o'clock is 90.
        QPainterPath path(centre);
        path.arcTo(arcBox, 90 - next, -sweep);
        path.closeSubpath();
        painter.fillPath(path, slice.color);
        painter.strokePath(path, outline);
        slice.startDegrees = static_cast<float>(next);
        slice.endDegrees = static_cast<float>(next + sweep);
        next += sweep;
    }
}

}  // namespace tolvane::chart
