/*
 * Builds a one-off notice on the key window and removes it later. A Toast is a value that copies
 * the shared defaults when it is made, takes changes through chained setters, and does all its
 * work in show(). show() sizes a dark rounded box to the wrapped text, centres a shadowed label in
 * it, and places it by gravity or by a given point, plus an offset. A press or the end of the
 * duration fades the box out and deletes it. Nothing refers back to the Toast after show().
 */
#include "ui/Toast.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/Style.h"
#include "toolkit/Window.h"
#include "ui/ToastSettings.h"

namespace tolvane::ui {

namespace {

// Wrapped text is measured and clipped to at most 280 × 60.
constexpr int kMaxTextWidth = 280;
constexpr int kMaxTextHeight = 60;
constexpr double kFadeSeconds = 0.3;

// White text with a one-point dark shadow, so it reads on any backdrop.
class ShadowLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        painter.setPen(Qt::darkGray);
        // The dark copy is drawn first, a point down and right, so the white copy lies on top of
        // it.
        painter.drawText(rect().translated(1, 1), flags, text());
        painter.setPen(Qt::white);
        painter.drawText(rect(), flags, text());
    }
};

void fadeOut(QWidget* box) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(box->graphicsEffect());
    // The "fading" mark lets only one fade start, when both a press and the timer fire. A box
    // without an opacity effect is left alone.
    if (!effect || box->property("fading").toBool()) return;
    box->setProperty("fading", true);
    QPointer<QWidget> guard(box);
    // The box may already be destroyed when the fade ends; the guard then skips hide and delete.
    toolkit::Animation::animate(effect, "opacity", 0.0, kFadeSeconds, [guard] {
        if (!guard) return;
        guard->hide();
        guard->deleteLater();
    });
}

}  // namespace

Toast::Toast(QString text)
    : text_(std::move(text))
    , duration_(ToastSettings::shared().duration)
    , gravity_(ToastSettings::shared().gravity)
    , position_(ToastSettings::shared().postition) {}

Toast Toast::makeText(const QString& text) { return Toast(text); }

Toast& Toast::setDuration(int milliseconds) {
    duration_ = milliseconds;
    return *this;
}

Toast& Toast::setGravity(int gravity) {
    gravity_ = gravity;
    return *this;
}

Toast& Toast::setGravity(int gravity, int offsetLeft, int offsetTop) {
    gravity_ = gravity;
    offsetLeft_ = offsetLeft;
    offsetTop_ = offsetTop;
    return *this;
}

Toast& Toast::setPostion(const QPoint& position) {
    position_ = position;
    return *this;
}

void Toast::show() {
    toolkit::Window* window = toolkit::Window::keyWindow();
    // Without a key window the call does nothing and no widgets are made.
    if (!window) return;

    const QFont font = toolkit::namedFont(QStringLiteral("Helvetica"), 16);
    // Empty text measures 0 × 0, so the box is 10 × 10.
    const QSize textSize = text_.isEmpty() ? QSize(0, 0)
                                           : QFontMetrics(font)
                                                 .boundingRect(QRect(0, 0, kMaxTextWidth, kMaxTextHeight),
                                                               Qt::AlignCenter | Qt::TextWordWrap, text_)
                                                 .size()
                                                 .boundedTo(QSize(kMaxTextWidth, kMaxTextHeight));

    auto* box = new toolkit::Button(window);
    box->setObjectName(QStringLiteral("toast"));
    box->setBackgroundColor(toolkit::rgb(0x000000, 0.7));
    box->setCornerRadius(5);
    // A 10-point margin in total. For text 100 × 20 the box is 110 × 30.
    box->resize(textSize + QSize(10, 10));

    auto* label = new ShadowLabel(text_, box);
    label->setObjectName(QStringLiteral("toastText"));
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Presses pass through the label, so the box underneath receives them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Continuing the example, the label is 105 × 25 at (2, 2): 5 / 2 rounds down in integer
    // division.
    const QSize labelSize = textSize + QSize(5, 5);
    label->setGeometry((box->width() - labelSize.width()) / 2, (box->height() - labelSize.height()) / 2,
                       labelSize.width(), labelSize.height());

    QPoint centre;
    switch (gravity_) {
    case kGravityTop: centre = QPoint(window->width() / 2, 50); break;
    case kGravityBottom: centre = QPoint(window->width() / 2, window->height() - 60); break;
    case kGravityCenter: centre = QPoint(window->width() / 2, window->height() / 2 - 35); break;
    // Any code other than the three known ones uses position_, which comes from the shared
    // settings unless setPostion changed it.
    default: centre = position_; break;
    }
    // The offset applies to every gravity, including the given point. It is zero unless the
    // three-argument setGravity was used.
    centre += QPoint(offsetLeft_, offsetTop_);
    // Placed by its centre; QRect::moveCenter would land an even-sized box a point off.
    box->move(centre - QPoint(box->width() / 2, box->height() / 2));

    auto* effect = new QGraphicsOpacityEffect(box);
    effect->setOpacity(1.0);
    box->setGraphicsEffect(effect);

    QObject::connect(box, &QAbstractButton::pressed, box, [box] { fadeOut(box); });
    // A negative duration is treated as 0, so the fade starts at once. The box is the timer's
    // context, so the timer does nothing after the box is gone.
    QTimer::singleShot(std::max(0, duration_), box, [box] { fadeOut(box); });

    box->show();
    box->raise();
}

}  // namespace tolvane::ui
