/*
 * Lays a translucent widget over a view that draws a dark rounded panel with a twelve-spoke wheel
 * in its centre. The constructor sizes it to the view and keeps it sized through an event filter
 * on the view; a timer advances phase_ and repaints only the panel. showHUDAddedTo fades it in
 * through an opacity effect. hideAllHUDsForView marks each one hiding_ and fades it out when
 * animated, then stops its timer and deletes it later.
 */
#include "ui/BusyHUD.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

#include "toolkit/Animation.h"

namespace tolvane::ui {

namespace {
constexpr int kSpokes = 12;
constexpr double kFadeSeconds = 0.3;
constexpr double kPanelRadius = 10;
}  // namespace

BusyHUD::BusyHUD(QWidget* view) : QWidget(view) {
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(view->rect());
    // It covers its view for as long as it is there, whatever the view's size does.
    view->installEventFilter(this);
    // 1000 / 12 gives an interval of 83 ms, so the wheel turns once in about a second.
    spin_.setInterval(1000 / kSpokes);
    connect(&spin_, &QTimer::timeout, this, [this] {
        phase_ = (phase_ + 1) % kSpokes;
        update(panelRect());
    });
}

BusyHUD* BusyHUD::showHUDAddedTo(QWidget* view, bool animated) {
    auto* hud = new BusyHUD(view);
    auto* effect = new QGraphicsOpacityEffect(hud);
    // When animated it starts fully transparent so the fade to 1 is visible; the timer starts in
    // either case.
    effect->setOpacity(animated ? 0.0 : 1.0);
    hud->setGraphicsEffect(effect);
    hud->show();
    hud->raise();
    hud->spin_.start();
    if (animated) toolkit::Animation::animate(effect, "opacity", 1.0, kFadeSeconds);
    return hud;
}

int BusyHUD::hideAllHUDsForView(QWidget* view, bool animated) {
    int count = 0;
    // Only direct children are searched, so an indicator on a nested child of the view is left in
    // place.
    for (BusyHUD* hud : view->findChildren<BusyHUD*>(Qt::FindDirectChildrenOnly)) {
        // One already on its way out was counted by the call that hid it.
        if (hud->hiding_) continue;
        hud->hide(animated);
        ++count;
    }
    return count;
}

void BusyHUD::hide(bool animated) {
    hiding_ = true;
    // The guard keeps the delayed removal from touching an indicator already deleted, for example
    // with its view before the fade ends.
    QPointer<BusyHUD> guard(this);
    auto remove = [guard] {
        if (!guard) return;
        guard->spin_.stop();
        guard->QWidget::hide();
        guard->deleteLater();
    };
    // Without an opacity effect there is nothing to fade, so the indicator is removed at once even
    // when animated.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (animated && effect)
        toolkit::Animation::animate(effect, "opacity", 0.0, kFadeSeconds, remove);
    else
        remove();
}

QRect BusyHUD::panelRect() const {
    // The panel is 37 + 2 × 20 = 77 pixels square and centred: in a 320 × 480 indicator it sits at
    // (121, 201).
    const int side = kIndicatorSize + 2 * kMargin;
    return QRect((width() - side) / 2, (height() - side) / 2, side, side);
}

bool BusyHUD::eventFilter(QObject* watched, QEvent* event) {
    // Follows the view's resizes so the indicator keeps covering it.
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void BusyHUD::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    QPainterPath shape;
    shape.addRoundedRect(panel, kPanelRadius, kPanelRadius);
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, 0.8f));

    // The large white wheel: twelve spokes, the leading one brightest.
    painter.translate(panel.center());
    QPen pen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // age counts how many steps a spoke is behind the leading one: with phase_ 3, spoke 3 has
        // age 0 and spoke 4 has age 11.
        const int age = (phase_ - i + kSpokes) % kSpokes;
        QColor colour = Qt::white;
        // Alpha falls linearly from 1 at age 0 to 0.25 at age 11.
        colour.setAlphaF(static_cast<float>(1.0 - 0.75 * age / (kSpokes - 1)));
        pen.setColor(colour);
        painter.setPen(pen);
        const double angle = 2 * M_PI * i / kSpokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // Each spoke runs from radius 9.5 to 17 along its angle; spoke 0 points straight up
        // because y grows downward.
        painter.drawLine(direction * 9.5, direction * 17.0);
    }
}

}  // namespace tolvane::ui
