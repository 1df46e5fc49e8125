#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "recording/EventCard.h"
#include "support/Finger.h"
#include "support/TestHome.h"
#include "support/WheelGestures.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/Style.h"

using tolvane::model::Event;
using tolvane::recording::EventCard;
using tolvane::test_support::Finger;
using tolvane::testsupport::savePicture;
using tolvane::testsupport::TestHome;
using tolvane::testsupport::ZoneScope;
using tolvane::toolkit::Button;
using tolvane::toolkit::Display;
using tolvane::toolkit::rgb;

namespace {

// 2024-03-05 9:00 to 9:30 in Shanghai.
const Event kBreakfast = {.id = "7",
                          .start = tolvane::model::Moment(std::chrono::seconds(1709600400)),
                          .end = tolvane::model::Moment(std::chrono::seconds(1709602200)),
                          .category = tolvane::model::Category::Kind::Rest,
                          .name = "早餐",
                          .description = "豆浆油条",
                          .people = "小王",
                          .place = "楼下早餐店",
                          .lastModified = ""};
// The same day, 15:00 to 16:00.
const Event kMeeting = {.id = "8",
                        .start = tolvane::model::Moment(std::chrono::seconds(1709622000)),
                        .end = tolvane::model::Moment(std::chrono::seconds(1709625600)),
                        .category = tolvane::model::Category::Kind::Productive,
                        .name = "周会",
                        .description = "季度计划评审",
                        .people = "产品组全体",
                        .place = "三楼会议室",
                        .lastModified = ""};

// Switches the display for one test and puts it back after.
class DisplayScope {
public:
    explicit DisplayScope(Display::Mode mode) : previous_(Display::mode()) { Display::setMode(mode); }
    ~DisplayScope() { Display::setMode(previous_); }
    DisplayScope(const DisplayScope&) = delete;
    DisplayScope& operator=(const DisplayScope&) = delete;

private:
    Display::Mode previous_;
};

// A view that notes every press and wheel turn that reaches it.
class Surface : public QWidget {
public:
    int touches = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++touches; }
    void wheelEvent(QWheelEvent*) override { ++touches; }
};

// Stands where the main screen would: a white phone-sized view with something
// of its own under the card (a button as big as the view), showing the shared
// card and hiding it in the callback as the main screen does. Neither the
// button nor the view itself may hear a touch while the card is up.
class Owner {
public:
    Owner() : view(std::make_unique<Surface>()), underneath(new Button(view.get())) {
        view->resize(320, Display::size().height());
        view->setAutoFillBackground(true);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, Qt::white);
        view->setPalette(palette);
        underneath->setGeometry(view->rect());
        QObject::connect(underneath, &QAbstractButton::pressed, [this] { ++touchesUnderneath; });
        view->show();
    }

    EventCard* show(const Event& event) {
        EventCard* card = EventCard::shared();
        card->setEvent(event);
        card->onChoice = [this, card](const std::optional<Event>& answer) {
            card->hide();
            answers.push_back(answer);
        };
        card->showInView(view.get());
        return card;
    }

    int touchesBelowTheCard() const { return touchesUnderneath + view->touches; }

    std::unique_ptr<Surface> view;
    Button* underneath;
    int touchesUnderneath = 0;
    std::vector<std::optional<Event>> answers;
};

class EventCardTest : public ::testing::Test {
protected:
    TestHome home;
    ZoneScope zone{"Asia/Shanghai"};
};

// What a person reads on the card, labels and button titles, top to bottom,
// left to right.
std::vector<QString> textsOn(QWidget* card) {
    std::vector<std::pair<QWidget*, QString>> shown;
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->isVisibleTo(card) && !label->text().isEmpty()) shown.emplace_back(label, label->text());
    for (Button* button : card->findChildren<Button*>())
        if (button->isVisibleTo(card)) shown.emplace_back(button, button->text());
    std::sort(shown.begin(), shown.end(), [card](const auto& a, const auto& b) {
        const QPoint pa = a.first->mapTo(card, QPoint()), pb = b.first->mapTo(card, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    std::vector<QString> texts;
    for (const auto& item : shown) texts.push_back(item.second);
    return texts;
}

QLabel* labelWithText(QWidget* card, const QString& text) {
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

Button* buttonTitled(QWidget* card, const QString& title) {
    for (Button* button : card->findChildren<Button*>())
        if (button->text() == title && button->isVisibleTo(card)) return button;
    return nullptr;
}

// Views filling the whole card in the backdrop's colour.
int backdropsOn(QWidget* card) {
    int count = 0;
    for (QWidget* child : card->findChildren<QWidget*>())
        if (child->isVisibleTo(card) && child->autoFillBackground() &&
            QRect(child->mapTo(card, QPoint()), child->size()) == card->rect() &&
            child->palette().color(QPalette::Window) == rgb(0x484850, 0.5))
            ++count;
    return count;
}

// The first row, going down the middle of the screen, where the card's face shows.
int cardTop(const QImage& screen) {
    for (int y = 0; y < screen.height(); ++y)
        if (screen.pixelColor(160, y) == rgb(0xE6E8E8)) return y;
    return -1;
}

TEST_F(EventCardTest, IsOneSharedCardWaitingToBeAdopted) {
    QPointer<EventCard> card = EventCard::shared();
    EXPECT_EQ(EventCard::shared(), card.data());
    EXPECT_EQ(card->parentWidget(), nullptr);
    EXPECT_EQ(card->geometry(), QRect(0, 0, 320, Display::size().height()));
    {
        Owner owner;
        owner.show(kBreakfast);
        EXPECT_EQ(card->parentWidget(), owner.view.get());
    }
    // The owner's view took the card with it; the next event gets a fresh one.
    EXPECT_TRUE(card.isNull());
    EventCard* fresh = EventCard::shared();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->parentWidget(), nullptr);
}

TEST_F(EventCardTest, ShowsTheEventsDetails) {
    Owner owner;
    EventCard* card = owner.show(kBreakfast);
    EXPECT_EQ(card->shownEvent(), kBreakfast);
    EXPECT_EQ(textsOn(card), (std::vector<QString>{"2024年03月05 09:00 - 9:30", "豆浆油条", "休息放松", "早餐", "小王",
                                                   "楼下早餐店", "取消", "编辑"}));
    QLabel* category = labelWithText(card, "休息放松");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->geometry(), QRect(52, 188, 80, 24));
    // The category shows on its own colour (rest is green).
    EXPECT_EQ(owner.view->grab().toImage().pixelColor(54, 190), rgb(0x91D164));
    // Each line keeps to its line; only the category box wraps within itself.
    for (QLabel* label : card->findChildren<QLabel*>()) {
        if (!label->pixmap().isNull() || label == category) continue;
        EXPECT_FALSE(label->wordWrap()) << label->text().toStdString();
    }
}

TEST_F(EventCardTest, TheLongestTextsEndInAnEllipsisOnTheirOwnLines) {
    Event longest = kBreakfast;
    longest.name = std::string(40, 'N') + "名字很长很长很长很长";
    longest.people = "小王、小李、小张、小赵、小钱、小孙、小周、小吴、小郑、小冯、小陈";
    longest.place = "北京市海淀区中关村大街一号院很长很长很长的楼里第十八层东侧会议室";
    longest.description = std::string(200, 'd');
    Owner owner;
    EventCard* card = owner.show(longest);
    std::vector<QRect> lines;
    for (const std::string& text : {longest.name, longest.people, longest.place, longest.description}) {
        const QString whole = QString::fromStdString(text);
        QLabel* shown = nullptr;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->accessibleName() == whole) shown = label;
        ASSERT_NE(shown, nullptr) << text;
        EXPECT_TRUE(shown->text().endsWith(QStringLiteral("…"))) << shown->text().toStdString();
        EXPECT_TRUE(whole.startsWith(shown->text().chopped(1))) << shown->text().toStdString();
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());
        EXPECT_EQ(shown->toolTip(), whole);
        lines.push_back(shown->geometry());
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) EXPECT_FALSE(lines[i].intersects(lines[j]));
}

TEST_F(EventCardTest, TwoEventsInARowShowOnlyTheSecond) {
    Owner owner;
    owner.show(kBreakfast);
    const QColor firstDarkness = owner.view->grab().toImage().pixelColor(10, 10);

    EventCard* card = owner.show(kMeeting);
    const std::vector<QString> texts = textsOn(card);
    EXPECT_EQ(texts, (std::vector<QString>{"2024年03月05 15:00 - 16:00", "季度计划评审", "高效工作", "周会",
                                           "产品组全体", "三楼会议室", "取消", "编辑"}));
    for (const std::string text : {kBreakfast.description, std::string(kBreakfast.category.storedName()),
                                   kBreakfast.name, kBreakfast.people, kBreakfast.place})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), QString::fromStdString(text)), 0) << text;
    EXPECT_EQ(backdropsOn(card), 1);
    EXPECT_EQ(card->findChildren<Button*>().size(), 2);
    EXPECT_EQ(owner.view->grab().toImage().pixelColor(10, 10), firstDarkness);
}

TEST_F(EventCardTest, AMissingValueLeavesItsLabelEmpty) {
    Owner owner;
    Event breakfast;
    breakfast.start = tolvane::model::Moment(std::chrono::seconds(1709600400));
    breakfast.end = tolvane::model::Moment(std::chrono::seconds(1709602200));
    breakfast.name = "早餐";
    EventCard* card = owner.show(breakfast);
    EXPECT_EQ(textsOn(card), (std::vector<QString>{"2024年03月05 09:00 - 9:30", "早餐", "取消", "编辑"}));
    EXPECT_EQ(textsOn(owner.show({})), (std::vector<QString>{"取消", "编辑"}));
}

TEST_F(EventCardTest, SitsHigherOnTheShorterDisplay) {
    struct Case {
        Display::Mode mode;
        int height;
        int top;
        const char* picture;
    };
    for (const Case& c : {Case{Display::Mode::Tall, 568, 120, "event-card.png"},
                          Case{Display::Mode::Short, 480, 70, "event-card-short.png"}}) {
        SCOPED_TRACE(c.picture);
        DisplayScope display(c.mode);
        Owner owner;
        EventCard* card = owner.show(kBreakfast);
        EXPECT_EQ(card->geometry(), QRect(0, 0, 320, c.height));
        EXPECT_EQ(backdropsOn(card), 1);
        EXPECT_EQ(cardTop(owner.view->grab().toImage()), c.top);
        Button* cancel = buttonTitled(card, "取消");
        Button* edit = buttonTitled(card, "编辑");
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(cancel->geometry(), QRect(30, c.top + 212, 130, 38));
        EXPECT_EQ(edit->geometry(), QRect(155, c.top + 212, 130, 38));
        EXPECT_EQ(cancel->tag(), EventCard::kCancelTag);
        EXPECT_EQ(edit->tag(), EventCard::kEditTag);
        savePicture(owner.view.get(), c.picture);
    }
}

TEST_F(EventCardTest, CancelHandsBackNothingAndEditTheEvent) {
    struct Case {
        const char* button;
        std::optional<Event> answer;
    };
    for (const Case& c : {Case{"取消", std::nullopt}, Case{"编辑", kMeeting}}) {
        SCOPED_TRACE(c.button);
        Owner owner;
        owner.show(kBreakfast);
        EventCard* card = owner.show(kMeeting);
        Button* button = buttonTitled(card, c.button);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(owner.answers.size(), 1u);
        EXPECT_EQ(owner.answers.front(), c.answer);
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(owner.touchesBelowTheCard(), 0);
    }
}

TEST_F(EventCardTest, TouchesBesideTheButtonsDoNothing) {
    Owner owner;
    EventCard* card = owner.show(kBreakfast);
    Finger finger(owner.view.get());
    // The dimmed screen above, beside and below the card, the card's face, a
    // label on it, and the rule between the buttons.
    for (QPoint at :
         {QPoint(10, 10), QPoint(5, 300), QPoint(160, 500), QPoint(160, 125), QPoint(100, 171), QPoint(160, 340)}) {
        SCOPED_TRACE(at.y());
        finger.tap(at);
        finger.drag(at, at + QPoint(0, 40));
        finger.wheel(at, -2);
    }
    EXPECT_TRUE(owner.answers.empty());
    EXPECT_EQ(owner.touchesBelowTheCard(), 0);
    EXPECT_TRUE(card->isVisible());
    // The buttons still answer afterwards.
    finger.tap(QPoint(90, 351));
    ASSERT_EQ(owner.answers.size(), 1u);
    EXPECT_EQ(owner.answers.front(), std::nullopt);
}

TEST_F(EventCardTest, CanBeRefilledFromItsOwnCallback) {
    Owner owner;
    EventCard* card = owner.show(kBreakfast);
    card->onChoice = [card](const std::optional<Event>&) { card->setEvent(kMeeting); };
    QTest::mouseClick(buttonTitled(card, "编辑"), Qt::LeftButton);
    EXPECT_EQ(card->shownEvent(), kMeeting);
    EXPECT_EQ(textsOn(card).front(), "2024年03月05 15:00 - 16:00");
    EXPECT_EQ(backdropsOn(card), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
