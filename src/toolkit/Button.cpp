/*
 * Paints a button in layers from stored looks: each setter stores one value and schedules a
 * repaint. paintEvent draws, in order, the background colour, the stretched background image, the
 * centred image and the title, plus a dimming veil while pressed.
 */
#include "toolkit/Button.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvane::toolkit {

Button::Button(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void Button::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}
void Button::setBackgroundImage(const QPixmap& image) {
    backgroundImage_ = image;
    update();
}
void Button::setImage(const QPixmap& image) {
    image_ = image;
    update();
}
void Button::setImageOpacity(double opacity) {
    imageOpacity_ = opacity;
    update();
}
void Button::setTitleColor(const QColor& color) {
    titleColor_ = color;
    update();
}
void Button::setTitleLeftInset(int inset) {
    titleLeftInset_ = inset;
    update();
}
void Button::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    update();
}

QSize Button::sizeHint() const { return QSize(44, 44); }

void Button::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    // A fully transparent colour, the default, skips the fill.
    if (background_.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
        painter.fillPath(shape, background_);
    }
    if (!backgroundImage_.isNull()) painter.drawPixmap(bounds.toRect(), backgroundImage_);
    if (!image_.isNull()) {
        QSizeF size = image_.deviceIndependentSize();
        // The image shrinks to fit but never grows: a 100 x 60 image in a 44 x 44 button is drawn
        // 44 x 26.4, while a 10 x 10 one stays 10 x 10.
        size.scale(bounds.size().boundedTo(size), Qt::KeepAspectRatio);
        QRectF target(QPointF(), size);
        target.moveCenter(bounds.center());
        painter.setOpacity(imageOpacity_);
        painter.drawPixmap(target, image_, image_.rect());
        painter.setOpacity(1.0);
    }
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(isDown() ? titleColor_.lighter(150) : titleColor_);
        painter.drawText(bounds.adjusted(titleLeftInset_, 0, 0, 0), Qt::AlignCenter, text());
    }
    // Buttons with a background image get no dimming when pressed; the title still lightens.
    if (isDown() && backgroundImage_.isNull()) painter.fillRect(bounds, QColor(0, 0, 0, 30));
}

}  // namespace tolvane::toolkit
