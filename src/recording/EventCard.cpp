#include "recording/EventCard.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>
#include <mutex>
#include <tuple>

#include "model/Calendar.h"
#include "model/CategoryNames.h"
#include "model/Slots.h"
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

namespace {
// The card's face and the column its rows take inside it.
constexpr int kCardLeft = 30, kCardWidth = 260, kCardTop = 120;
constexpr int kTextLeft = 45, kIndentedLeft = 65, kTextRight = kCardLeft + kCardWidth - 12;
constexpr int kButtonHeight = 38;
// Room kept free under the card on the display.
constexpr int kBottomMargin = 20;
}  // namespace

toolkit::Button* EventCard::button(int tag) const {
    if (!content_) return nullptr;
    for (auto* each : content_->findChildren<toolkit::Button*>())
        if (each->tag() == tag) return each;
    return nullptr;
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
    const int top = kCardTop - (toolkit::Display::isTall() ? 0 : 50);

    auto* content = new QWidget(this);
    content->setGeometry(rect());
    content_ = content;

    adopt(ViewHelpers::addBackView(QRect(0, 0, 320, height), rgb(0x484850, 0.5)), content);
    // Made before the rows, so that it lies under them; sized once they are laid out.
    auto* panel = new Panel(QRect(kCardLeft, top, kCardWidth, 0), rgb(0xE6E8E8), 8, content);
    panel_ = panel;
    int rowsEnd = layOutRows(content, top + 15);
    if (stop == StopOffer::Offered) {
        // Under the rows, in red: the record that runs ends now.
        toolkit::Button* stopButton =
            adopt(ViewHelpers::addButton(QRect(kCardLeft, rowsEnd + 6, kCardWidth, 34), tr("停止"), QString(), kStopTag,
                                         {}, toolkit::systemFont(16), rgb(0xF1001A)),
                  content);
        connect(stopButton, &QAbstractButton::clicked, this, [this, stopButton] { buttonClicked(stopButton); });
        rowsEnd += 40;
    }
    const int rule = rowsEnd + 14;
    panel->setGeometry(kCardLeft, top, kCardWidth, rule + 2 + kButtonHeight - top);
    layOutButtons(content, rule);

    content->show();
}

int EventCard::layOutRows(QWidget* content, int y) {
    const model::Event& event = shownEvent_;
    const int width = kTextRight - kTextLeft;

    QString time;
    if (event.end > event.start)
        time = QStringLiteral("%1 - %2").arg(startText(event.start),
                                             toolkit::text(model::calendar::edgeTextOf(event.end)));
    label(content, QRect(kTextLeft, y, width, 21), time, kGreyText, 16);
    y += 26;

    // Built first with no room of its own, then given what it needs below the
    // other rows, up to what the display has left.
    QWidget* descriptionBox = nullptr;
    int descriptionTop = y, descriptionHeight = 0;
    description_ = nullptr;
    if (!event.description.empty()) {
        auto* text = new QLabel(toolkit::text(event.description));
        text->setFont(toolkit::systemFont(18));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ViewHelpers::setTextColor(text, Qt::black);
        descriptionHeight = text->heightForWidth(width);
        text->resize(width, descriptionHeight);
        description_ = text;
        descriptionBox = text;
        y += descriptionHeight + 6;
    }

    const QString category = toolkit::text(model::categoryNames::shown(event.category));
    // Unlike the other labels this one paints its own background: the category's
    // colour, under letters of whichever of black and white reads on it.
    auto* badge = new QLabel(category, content);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(toolkit::systemFont(18));
    const int badgeWidth = std::clamp(badge->fontMetrics().horizontalAdvance(category) + 8, 80, kTextRight - 52);
    badge->setGeometry(52, y, badgeWidth, 24);
    const QColor color = rgb(event.category.color());
    ViewHelpers::setBackgroundColor(badge, color);
    ViewHelpers::setTextColor(badge, toolkit::readableTextOn(color));
    ViewHelpers::setElidedText(badge, category);
    badge->show();
    badge_ = badge;
    y += 32;

    label(content, QRect(kIndentedLeft, y, kTextRight - kIndentedLeft, 21), toolkit::text(event.name), Qt::black, 16);
    y += 25;
    // People and place only when there are any: an icon beside nothing says nothing.
    people_ = place_ = nullptr;
    for (const auto& [text, icon, shown] : {std::tuple(&event.people, QStringLiteral("img_36.png"), &people_),
                                            std::tuple(&event.place, QStringLiteral("attdentee.png"), &place_)}) {
        if (text->empty()) continue;
        adopt(ViewHelpers::addImageView(QRect(kTextLeft, y + 2, 16, 16), icon), content);
        *shown = label(content, QRect(kIndentedLeft, y, kTextRight - kIndentedLeft, 21), toolkit::text(*text),
                       kGreyText, 14);
        y += 25;
    }

    if (descriptionBox) {
        // A description taller than the display has room for scrolls inside the card.
        const int room =
            toolkit::Display::size().height() - kBottomMargin - (y - descriptionHeight) - 16 - kButtonHeight;
        if (descriptionHeight > room) {
            auto* scroller = new QScrollArea(content);
            scroller->setFrameShape(QFrame::NoFrame);
            scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroller->setStyleSheet(QStringLiteral("background: transparent;"));
            scroller->setWidget(descriptionBox);
            scroller->setGeometry(kTextLeft, descriptionTop, width, room);
            descriptionBox = scroller;
            for (QWidget* below : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (below != scroller && below->y() > descriptionTop)
                    below->move(below->x(), below->y() - (descriptionHeight - room));
            y -= descriptionHeight - room;
        } else {
            descriptionBox->setParent(content);
            descriptionBox->move(kTextLeft, descriptionTop);
        }
        descriptionBox->show();
    }
    return y;
}

void EventCard::layOutButtons(QWidget* content, int rule) {
    adopt(ViewHelpers::addBackView(QRect(kCardLeft + 5, rule, kCardWidth - 10, 1), kRule), content);
    // The buttons share the card's width, a thin line between each two.
    const int count = static_cast<int>(std::size(kChoices));
    for (int i = 0; i < count; ++i) {
        const int left = kCardLeft + kCardWidth * i / count, right = kCardLeft + kCardWidth * (i + 1) / count;
        toolkit::Button* button =
            adopt(ViewHelpers::addButton(QRect(left, rule + 2, right - left, kButtonHeight), tr(kChoices[i].title),
                                         QString(), kChoices[i].tag, {}, toolkit::systemFont(15), kButtonTitle),
                  content);
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonClicked(button); });
        if (i > 0) adopt(ViewHelpers::addBackView(QRect(left, rule + 1, 1, kButtonHeight + 1), kRule), content);
    }
}

void EventCard::buttonClicked(toolkit::Button* button) { choose(button->tag()); }

void EventCard::choose(int tag) {
    if (tag == kStopTag) {
        if (const std::function<void()> stopping = onStop) stopping();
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
