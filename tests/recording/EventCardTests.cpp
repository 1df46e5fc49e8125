/*
 * Tests the single shared card that shows one event over a screen, using an Owner that adopts the
 * card into a white phone-sized view with a full-size button underneath it. Helpers read what the
 * card shows: visible texts in reading order, the number of dimming backdrops, and the first row
 * of the card's face on a grabbed image. Between them, the tests cover the card's layout and
 * elision, rows dropped when empty, badge contrast, scrolling, right-to-left text, emoji,
 * placement on both display sizes, the two buttons' answers, swallowed touches and refilling from
 * the callback. Times are read in the Shanghai zone that the fixture sets.
 */
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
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
    // The previous mode is read before switching, and the destructor restores it so later tests
    // see the display they expect. Copying is deleted so the restore happens once.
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
    // Counts presses and wheel turns that reach the view itself, not its children.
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
    // The view is as wide as the phone and as tall as the current display, with a white fill so
    // the card's dimming shows on grabbed images. The button covers the whole view, so any touch
    // that leaks past the card is counted.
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

    // Each call sets a new onChoice, which hides the card and records the answer. An empty
    // optional means the choice handed back no event.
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

    // Zero means no press or wheel turn got past the card, either to the button or to the view.
    int touchesBelowTheCard() const { return touchesUnderneath + view->touches; }

    // The view owns the button and, once shown in it, the shared card, so destroying an Owner
    // destroys the card too.
    std::unique_ptr<Surface> view;
    Button* underneath;
    int touchesUnderneath = 0;
    std::vector<std::optional<Event>> answers;
};

// TestHome and the Shanghai ZoneScope live for each test, so the expected times such as 09:00 -
// 9:30 follow that zone.
class EventCardTest : public ::testing::Test {
protected:
    TestHome home;
    ZoneScope zone{"Asia/Shanghai"};
};

// What a person reads on the card, labels and button titles, top to bottom,
// left to right.
std::vector<QString> textsOn(QWidget* card) {
    // Takes labels that are visible and hold text, plus every visible button whatever its title.
    // It sorts them by top-left corner in card coordinates, by y and then x, so two items on one
    // row read left to right.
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

// Returns the first label with exactly this text, visible or not, or nullptr.
QLabel* labelWithText(QWidget* card, const QString& text) {
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

// Unlike labelWithText, it skips hidden buttons.
Button* buttonTitled(QWidget* card, const QString& title) {
    for (Button* button : card->findChildren<Button*>())
        if (button->text() == title && button->isVisibleTo(card)) return button;
    return nullptr;
}

// Views filling the whole card in the backdrop's colour.
int backdropsOn(QWidget* card) {
    // A backdrop is a visible, background-filling child whose rectangle equals the card's own and
    // whose window colour is rgb(0x484850, 0.5). More than one would mean the dimming was stacked.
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
    // Scans the column at x = 160 from the top. It returns the first row whose pixel equals
    // rgb(0xE6E8E8), or -1 if none does.
    for (int y = 0; y < screen.height(); ++y)
        if (screen.pixelColor(160, y) == rgb(0xE6E8E8)) return y;
    return -1;
}

// The QPointer turns null when the owner's view deletes the card. That is how the test sees that
// shared() then builds a new, unparented card.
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

// The expected order is the time line, description, category badge, name, people, place, then the
// two buttons. The badge sits at x 52, is 80 by 24, and lies below the description.
TEST_F(EventCardTest, ShowsTheEventsDetails) {
    Owner owner;
    EventCard* card = owner.show(kBreakfast);
    EXPECT_EQ(card->shownEvent(), kBreakfast);
    EXPECT_EQ(textsOn(card), (std::vector<QString>{"2024年03月05 09:00 - 9:30", "豆浆油条", "休息放松", "早餐", "小王",
                                                   "楼下早餐店", "取消", "编辑"}));
    QLabel* category = labelWithText(card, "休息放松");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->x(), 52);
    EXPECT_EQ(category->size(), QSize(80, 24));
    EXPECT_GT(category->y(), card->descriptionLabel()->geometry().bottom());
    // The category shows on its own colour (rest is green).
    EXPECT_EQ(owner.view->grab().toImage().pixelColor(54, category->y() + 2), rgb(0x91D164));
    // Each line keeps to its line; only the description runs on to as many as it needs.
    for (QLabel* label : card->findChildren<QLabel*>()) {
        // Icon labels carry a pixmap and no text, so they are skipped, and so is the description,
        // which is the only label allowed to wrap.
        if (!label->pixmap().isNull() || label == card->descriptionLabel()) continue;
        EXPECT_FALSE(label->wordWrap()) << label->text().toStdString();
    }
    EXPECT_TRUE(card->descriptionLabel()->wordWrap());
}

// Name, people and place are long enough to be elided. Each label is found by its accessibleName,
// which keeps the full text while the shown text is shortened.
TEST_F(EventCardTest, TheLongestTextsEndInAnEllipsisOnTheirOwnLines) {
    Event longest = kBreakfast;
    longest.name = std::string(40, 'N') + "名字很长很长很长很长";
    longest.people = "小王、小李、小张、小赵、小钱、小孙、小周、小吴、小郑、小冯、小陈";
    longest.place = "北京市海淀区中关村大街一号院很长很长很长的楼里第十八层东侧会议室";
    longest.description = std::string(200, 'd');
    Owner owner;
    EventCard* card = owner.show(longest);
    std::vector<QRect> lines;
    for (const std::string& text : {longest.name, longest.people, longest.place}) {
        const QString whole = QString::fromStdString(text);
        QLabel* shown = nullptr;
        for (QLabel* label : card->findChildren<QLabel*>())
            if (label->accessibleName() == whole) shown = label;
        ASSERT_NE(shown, nullptr) << text;
        // The shown text must end in the ellipsis, and with that one character chopped, it must be
        // a prefix of the full text. It must also fit the label's width, and the tooltip keeps the
        // full text.
        EXPECT_TRUE(shown->text().endsWith(QStringLiteral("…"))) << shown->text().toStdString();
        EXPECT_TRUE(whole.startsWith(shown->text().chopped(1))) << shown->text().toStdString();
        EXPECT_LE(shown->fontMetrics().horizontalAdvance(shown->text()), shown->width());
        EXPECT_EQ(shown->toolTip(), whole);
        lines.push_back(shown->geometry());
    }
    // The description is shown whole, on lines of its own.
    EXPECT_EQ(card->descriptionLabel()->text(), QString::fromStdString(longest.description));
    lines.push_back(card->descriptionLabel()->geometry());
    // Compares every pair once, j starting after i, so no two rows overlap.
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t j = i + 1; j < lines.size(); ++j) EXPECT_FALSE(lines[i].intersects(lines[j]));
    // And every line keeps inside the card's face.
    for (const QRect& line : lines)
        EXPECT_TRUE(card->panel()->geometry().contains(line)) << line.x() << "," << line.y();
}

// The colour at (10, 10), on the dimmed screen above the card, is kept so the second show can be
// checked not to darken it further.
TEST_F(EventCardTest, TwoEventsInARowShowOnlyTheSecond) {
    Owner owner;
    owner.show(kBreakfast);
    const QColor firstDarkness = owner.view->grab().toImage().pixelColor(10, 10);

    EventCard* card = owner.show(kMeeting);
    const std::vector<QString> texts = textsOn(card);
    EXPECT_EQ(texts, (std::vector<QString>{"2024年03月05 15:00 - 16:00", "季度计划评审", "高效工作", "周会",
                                           "产品组全体", "三楼会议室", "取消", "编辑"}));
    // None of the first event's texts may survive. The category is compared through its
    // storedName, as shown on the badge.
    for (const std::string text : {kBreakfast.description, std::string(kBreakfast.category.storedName()),
                                   kBreakfast.name, kBreakfast.people, kBreakfast.place})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), QString::fromStdString(text)), 0) << text;
    // One backdrop and two buttons, so the second show reuses the card's parts rather than adding
    // a second set.
    EXPECT_EQ(backdropsOn(card), 1);
    EXPECT_EQ(card->findChildren<Button*>().size(), 2);
    EXPECT_EQ(owner.view->grab().toImage().pixelColor(10, 10), firstDarkness);
}

// People and place show only when there are any: no icon beside nothing, and the card is shorter by their rows.
TEST_F(EventCardTest, RowsWithNothingToSayAreLeftOut) {
    Owner owner;
    // Panel height with every row present, to compare against the sparser event below.
    const int whole = owner.show(kBreakfast)->panel()->height();
    // A default Event given only times and a name, so people, place, description and category stay
    // at their defaults.
    Event breakfast;
    breakfast.start = tolvane::model::Moment(std::chrono::seconds(1709600400));
    breakfast.end = tolvane::model::Moment(std::chrono::seconds(1709602200));
    breakfast.name = "早餐";
    EventCard* card = owner.show(breakfast);
    EXPECT_EQ(textsOn(card), (std::vector<QString>{"2024年03月05 09:00 - 9:30", "早餐", "取消", "编辑"}));
    // Icons are the labels holding a pixmap. Each people or place row brings one, so the count
    // shows which rows are present.
    const auto icons = [card] {
        int count = 0;
        for (QLabel* label : card->findChildren<QLabel*>()) count += label->pixmap().isNull() ? 0 : 1;
        return count;
    };
    EXPECT_EQ(icons(), 0);
    EXPECT_EQ(card->peopleLabel(), nullptr);
    EXPECT_EQ(card->placeLabel(), nullptr);
    EXPECT_LT(card->panel()->height(), whole);
    breakfast.place = "食堂";
    card = owner.show(breakfast);
    EXPECT_EQ(icons(), 1);
    EXPECT_EQ(card->placeLabel()->text(), "食堂");
    // A default-constructed event leaves only the two button titles.
    EXPECT_EQ(textsOn(owner.show({})), (std::vector<QString>{"取消", "编辑"}));
    savePicture(owner.view.get(), "event-card-place-only.png");
}

// The badge's letters are black or white, whichever reads on the category's colour.
TEST_F(EventCardTest, TheCategoryReadsOnItsColour) {
    // WCAG's contrast ratio of two colours, from their relative luminance.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    // The lighter colour is always the numerator. For example, black on white gives (1 + 0.05) /
    // (0 + 0.05) = 21.
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    Owner owner;
    // Every kind in menu order must get its own colour on the badge, with text of at least 4.5
    // contrast against it.
    for (const auto kind : tolvane::model::Category::kMenuOrder) {
        Event event = kBreakfast;
        event.category = kind;
        EventCard* card = owner.show(event);
        const QColor background = card->categoryBadge()->palette().color(QPalette::Window);
        const QColor text = card->categoryBadge()->palette().color(QPalette::WindowText);
        SCOPED_TRACE(background.name().toStdString());
        EXPECT_EQ(background, rgb(tolvane::model::Category(kind).color()));
        EXPECT_GE(contrast(text, background), 4.5);
        if (kind == tolvane::model::Category::Kind::Productive) {
            EXPECT_EQ(text, QColor(Qt::black));  // yellow
            savePicture(owner.view.get(), "event-card-yellow.png");
        }
    }
}

TEST_F(EventCardTest, TheWholeDescriptionShowsLineByLine) {
    Event event = kBreakfast;
    // Four lines split by newlines, the third long enough to wrap. That is why the label must be
    // at least five line spacings tall.
    event.description = "第一行\n第二行\n第三行, 比较长, 一直写到卡片的边上还要再写一些才换行\n最后一行";
    Owner owner;
    EventCard* card = owner.show(event);
    QLabel* description = card->descriptionLabel();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text(), QString::fromStdString(event.description));
    EXPECT_GE(description->height(), 5 * description->fontMetrics().lineSpacing());
    EXPECT_TRUE(card->panel()->geometry().contains(description->geometry()));
    // The edit button must start below the last description line, so the panel grew with the text.
    EXPECT_GT(card->button(EventCard::kEditTag)->y(), description->geometry().bottom());
    savePicture(owner.view.get(), "event-card-description.png");
}

// A description longer than the display scrolls inside the card, which stays on the display.
TEST_F(EventCardTest, AVeryLongDescriptionScrollsInsideTheCard) {
    Event event = kBreakfast;
    // Sixty short lines, each ending in a newline, are more than the display can hold.
    for (int line = 1; line <= 60; ++line) event.description += "第" + std::to_string(line) + "行\n";
    Owner owner;
    EventCard* card = owner.show(event);
    EXPECT_LE(card->panel()->geometry().bottom(), Display::size().height());
    auto* scroller = card->findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->widget(), card->descriptionLabel());
    Finger finger(owner.view.get());
    const int before = scroller->verticalScrollBar()->value();
    // A wheel turn of -3 at the scroller's centre must move the bar forward, and must not reach
    // the view or the button beneath.
    finger.wheel(scroller->mapTo(owner.view.get(), scroller->rect().center()), -3);
    EXPECT_GT(scroller->verticalScrollBar()->value(), before);
    EXPECT_EQ(owner.touchesBelowTheCard(), 0);
}

// Right-to-left text keeps inside the card's face like any other.
TEST_F(EventCardTest, ARightToLeftPlaceStaysInsideTheCard) {
    Event event = kBreakfast;
    event.place = "مكتبة الإسكندرية الجديدة في وسط المدينة القديمة بجانب البحر الأبيض المتوسط";
    event.people = "דני, רותי, משה ושרה מהמשרד";
    Owner owner;
    EventCard* card = owner.show(event);
    const QRect face = card->panel()->geometry();
    for (QLabel* line : {card->placeLabel(), card->peopleLabel()}) {
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(face.contains(line->geometry())) << line->x() << "+" << line->width();
    }
    // Nothing but the dimmed screen to the right of the card, on the place's line.
    const QImage screen = owner.view->grab().toImage();
    // Sample from the right margin, 60 pixels above the place row, taken as the dimmed colour that
    // every pixel right of the face must match.
    const QColor dimmed = screen.pixelColor(315, card->placeLabel()->y() - 60);
    // ASSERT stops at the first stray pixel rather than reporting every one.
    for (int x = face.right() + 1; x < 320; ++x)
        for (int y = card->placeLabel()->y(); y <= card->placeLabel()->geometry().bottom(); ++y)
            ASSERT_EQ(screen.pixelColor(x, y), dimmed) << x << "," << y;
    savePicture(owner.view.get(), "event-card-right-to-left.png");
}

// Emoji in a name draw from the colour emoji face, not as boxes.
TEST_F(EventCardTest, AnEmojiInANameDrawsInColour) {
    Event event = kBreakfast;
    event.name = "🍜🍵";
    event.category = tolvane::model::Category::Kind::Rest;
    Owner owner;
    EventCard* card = owner.show(event);
    QLabel* name = labelWithText(card, QString::fromStdString(event.name));
    ASSERT_NE(name, nullptr);
    const QImage drawn = name->grab().toImage();
    int coloured = 0;
    // Counts pixels with HSV saturation above 0.4. More than 20 of them means the glyphs were
    // drawn in colour rather than in grey outlines.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) coloured += drawn.pixelColor(x, y).hsvSaturationF() > 0.4 ? 1 : 0;
    EXPECT_GT(coloured, 20);
}

TEST_F(EventCardTest, SitsHigherOnTheShorterDisplay) {
    struct Case {
        Display::Mode mode;
        int height;
        int top;
        const char* picture;
    };
    // The tall display is 568 high with the face starting at row 120; the short one is 480 high
    // with the face at row 70.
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
        // Side by side under the last row, sharing the card's width, at its foot.
        const QRect face = card->panel()->geometry();
        EXPECT_EQ(face.top(), c.top);
        // QRect's bottom is inclusive, so bottom() + 1 - 38 puts a 38-high button flush with the
        // face's foot. The two 130-wide buttons meet at x 160.
        EXPECT_EQ(cancel->geometry(), QRect(30, face.bottom() + 1 - 38, 130, 38));
        EXPECT_EQ(edit->geometry(), QRect(160, face.bottom() + 1 - 38, 130, 38));
        EXPECT_GT(cancel->y(), card->placeLabel()->geometry().bottom());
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
    // Cancel must answer nullopt and edit the event on show, with the Owner's callback hiding the
    // card either way.
    for (const Case& c : {Case{"取消", std::nullopt}, Case{"编辑", kMeeting}}) {
        SCOPED_TRACE(c.button);
        Owner owner;
        // Breakfast is shown first so the edit answer must be the later event, kMeeting, not the
        // first one.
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
    const QPoint between(160, card->button(EventCard::kEditTag)->geometry().center().y());
    // Each point gets a tap, a 40-pixel downward drag and a wheel turn. None of them may answer,
    // reach beneath, or hide the card.
    for (QPoint at : {QPoint(10, 10), QPoint(5, 300), QPoint(160, 500), QPoint(160, 125), QPoint(100, 171), between}) {
        SCOPED_TRACE(at.y());
        finger.tap(at);
        finger.drag(at, at + QPoint(0, 40));
        finger.wheel(at, -2);
    }
    EXPECT_TRUE(owner.answers.empty());
    EXPECT_EQ(owner.touchesBelowTheCard(), 0);
    EXPECT_TRUE(card->isVisible());
    // The buttons still answer afterwards.
    finger.tap(card->button(EventCard::kCancelTag)->geometry().center());
    ASSERT_EQ(owner.answers.size(), 1u);
    EXPECT_EQ(owner.answers.front(), std::nullopt);
}

// This callback fills the card again instead of hiding it. Refilling from inside the click must
// then show the new event, still over a single backdrop.
TEST_F(EventCardTest, CanBeRefilledFromItsOwnCallback) {
    Owner owner;
    EventCard* card = owner.show(kBreakfast);
    card->onChoice = [card](const std::optional<Event>&) { card->setEvent(kMeeting); };
    QTest::mouseClick(buttonTitled(card, "编辑"), Qt::LeftButton);
    EXPECT_EQ(card->shownEvent(), kMeeting);
    EXPECT_EQ(textsOn(card).front(), "2024年03月05 15:00 - 16:00");
    EXPECT_EQ(backdropsOn(card), 1);
    // Runs the deferred deletions posted while the card was refilled before the test, and its
    // fixture, end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
