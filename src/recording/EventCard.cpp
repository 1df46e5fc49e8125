#include "recording/EventCard.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <mutex>
#include <tuple>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/Slots.h"
#include "recording/EventEditor.h"
#include "toolkit/Button.h"
#include "toolkit/DateText.h"
#include "toolkit/Display.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::recording {

namespace {

using toolkit::rgb;
namespace ViewHelpers = ui::ViewHelpers;

const QColor kGreyText = rgb(0x55565D);
const QColor kRule = rgb(0xAAAAAA, 0.5);
const QColor kButtonTitle = rgb(0x157BFB);

// The card's face: a rounded panel.
class Panel : public QWidget {
public:
    Panel(const QRect& frame, const QColor& color, double radius, QWidget* parent)
        : QWidget(parent), color_(color), radius_(radius) {
        setGeometry(frame);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(shape, color_);
    }

private:
    QColor color_;
    double radius_;
};

template <typename View>
View* adopt(View* view, QWidget* parent) {
    view->setParent(parent);
    view->show();
    return view;
}

// The card's lines are one line each: a long text ends in "…" rather than
// wrapping into the line below.
QLabel* label(QWidget* parent, const QRect& frame, const QString& text, const QColor& color, double points) {
    QLabel* line = adopt(ViewHelpers::addLabel(frame, QString(), color, toolkit::systemFont(points)), parent);
    ViewHelpers::setElidedText(line, text);
    return line;
}

// The card belongs to whoever adopted it; until then this is the only hold on it.
QPointer<EventCard>& sharedCard() {
    static QPointer<EventCard> card;
    return card;
}

// A parentless widget must go before the application does, and static
// destruction comes too late for that. Post routines run at the start of the
// application's destructor, while widgets can still be destroyed.
void destroyUnadoptedCard() {
    QPointer<EventCard>& card = sharedCard();
    if (card && !card->parentWidget()) delete card.data();
}

}  // namespace

EventCard* EventCard::shared() {
    static std::mutex guard;
    const std::lock_guard lock(guard);
    QPointer<EventCard>& card = sharedCard();
    if (!card) {
        // Widgets live on the thread of the application object.
        Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
        card = new EventCard;
        static bool cleanupAdded = false;
        if (!cleanupAdded) qAddPostRoutine(destroyUnadoptedCard);
        cleanupAdded = true;
    }
    return card;
}

EventCard::EventCard() {
    setGeometry(0, 0, 320, toolkit::Display::size().height());
    // Presses and releases stop here instead of travelling on to the view that
    // holds the card: only the two buttons answer while the card is up.
    setAttribute(Qt::WA_NoMousePropagation);
    // Escape is "取消".
    toolkit::KeyCommands::of(this).add(Qt::Key_Escape, [this] { choose(kCancelTag); });
}

void EventCard::wheelEvent(QWheelEvent* event) {
    // Taken, so that nothing under the card scrolls.
    event->accept();
}

void EventCard::showInView(QWidget* view) {
    if (parentWidget() != view) setParent(view);
    raise();
    show();
}

// The start's day and time in the window's language.
QString EventCard::startText(model::Moment start) {
    return toolkit::dateText(QDateTime::fromSecsSinceEpoch(start.time_since_epoch().count()),
                             tr("yyyy年MM月dd HH:mm"));
}

void EventCard::setEvent(const model::Event& event, StopOffer stop) {
    shownEvent_ = event;

    if (QWidget* old = content_.data()) {
        if (inCallBack_) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        } else {
            delete old;
        }
    }

    const int height = toolkit::Display::size().height();
    // The display never changes while the application runs, but the card may
    // outlive a change of mode in between (tests switch it).
    resize(320, height);
    // Shorter displays get the card 50 points higher.
    const int s = toolkit::Display::isTall() ? 0 : 50;

    auto* content = new QWidget(this);
    content->setGeometry(rect());
    content_ = content;

    adopt(ViewHelpers::addBackView(QRect(0, 0, 320, height), rgb(0x484850, 0.5)), content);
    new Panel(QRect(30, 120 - s, 260, 258), rgb(0xE6E8E8), 8, content);

    QString time;
    if (event.end > event.start)
        time = QStringLiteral("%1 - %2").arg(startText(event.start),
                                             toolkit::text(model::calendar::edgeTextOf(event.end)));
    label(content, QRect(45, 135 - s, 245, 21), time, kGreyText, 16);

    label(content, QRect(45, 161 - s, 245, 21), EventEditor::shownDescription(event.description), Qt::black, 18);

    const QString category = toolkit::text(model::categoryNames::shown(event.category));
    // Unlike the other labels this one paints its own background: the category's colour.
    auto* cate = new QLabel(category, content);
    cate->setGeometry(52, 188 - s, 80, 24);
    cate->setAlignment(Qt::AlignCenter);
    cate->setWordWrap(true);
    cate->setFont(toolkit::systemFont(18));
    // A name longer than the box (in English) widens it to the right, inside the card.
    if (const int needed = cate->fontMetrics().horizontalAdvance(category) + 8; needed > cate->width())
        cate->resize(std::min(needed, 290 - cate->x()), cate->height());
    ViewHelpers::setTextColor(cate, Qt::white);
    ViewHelpers::setBackgroundColor(cate, rgb(event.category.color()));

    label(content, QRect(65, 220 - s, 245, 21), toolkit::text(event.name), Qt::black, 16);
    adopt(ViewHelpers::addImageView(QRect(45, 245 - s, 16, 16), QStringLiteral("img_36.png")), content);
    label(content, QRect(65, 245 - s, 245, 21), toolkit::text(event.people), kGreyText, 14);
    adopt(ViewHelpers::addImageView(QRect(45, 270 - s, 16, 16), QStringLiteral("attdentee.png")), content);
    label(content, QRect(65, 270 - s, 245, 21), toolkit::text(event.place), kGreyText, 14);

    if (stop == StopOffer::Offered) {
        // Between the place and the buttons, in red: the record that runs ends now.
        toolkit::Button* stopButton = adopt(ViewHelpers::addButton(QRect(30, 294 - s, 260, 34), tr("停止"), QString(),
                                                                   kStopTag, {}, toolkit::systemFont(16), rgb(0xF1001A)),
                                            content);
        connect(stopButton, &QAbstractButton::clicked, this, [this, stopButton] { buttonClicked(stopButton); });
    }

    adopt(ViewHelpers::addBackView(QRect(35, 330 - s, 245, 1), kRule), content);
    for (const auto& [frame, title, tag] : {std::tuple(QRect(30, 332 - s, 130, 38), tr("取消"), kCancelTag),
                                            std::tuple(QRect(155, 332 - s, 130, 38), tr("编辑"), kEditTag)}) {
        toolkit::Button* button = adopt(
            ViewHelpers::addButton(frame, title, QString(), tag, {}, toolkit::systemFont(15), kButtonTitle), content);
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonClicked(button); });
    }
    adopt(ViewHelpers::addBackView(QRect(160, 331 - s, 1, 45), kRule), content);

    content->show();
}

void EventCard::buttonClicked(toolkit::Button* button) { choose(button->tag()); }

void EventCard::choose(int tag) {
    if (tag == kStopTag) {
        if (const std::function<void()> stop = onStop) stop();
        return;
    }
    if (!onChoice) return;
    // The callback may hide, refill or even destroy the card; it works on copies.
    const ChoiceBlock callBack = onChoice;
    const std::optional<model::Event> event =
        tag == kCancelTag ? std::nullopt : std::optional<model::Event>(shownEvent_);
    QPointer<EventCard> self(this);
    inCallBack_ = true;
    callBack(event);
    if (self) inCallBack_ = false;
}

}  // namespace tolvane::recording
