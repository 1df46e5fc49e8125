#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "model/Types.h"

namespace tolvane::toolkit {
class Button;
}

namespace tolvane::recording {

// The details of one recorded event on a card over the dimmed screen: time
// range, the whole description, category on its colour, name, participants and
// place (the rows that have something to say), with "取消" and "编辑" side by
// side under them. The card is as tall as what it shows. One card serves the
// whole application; the owner fills it, shows it in its view and hides it
// again in onChoice.
//
// While shown it lies over the whole screen and keeps every touch to itself,
// so the only ways out are its two buttons.
class EventCard : public QWidget {
    Q_OBJECT
public:
    // "取消" hands back nothing, "编辑" the event shown.
    using ChoiceBlock = std::function<void(const std::optional<model::Event>& event)>;

    static constexpr int kCancelTag = 1000;
    static constexpr int kEditTag = 1001;
    static constexpr int kStopTag = 1002;

    // Whether the card offers "停止": for the event of a record that runs.
    enum class StopOffer { None, Offered };

    // A button of the card's bottom row, left to right.
    struct Choice {
        const char* title;  // translated in the card's context
        int tag;
    };
    static constexpr Choice kChoices[] = {{QT_TRANSLATE_NOOP("tolvane::recording::EventCard", "取消"), kCancelTag},
                                          {QT_TRANSLATE_NOOP("tolvane::recording::EventCard", "编辑"), kEditTag}};

    // The one card, made on first use at (0, 0, 320, display height) with no
    // parent. Whoever adopts it into a view owns it from then on; once that view
    // (and the card with it) is gone, the next call makes a fresh card. A card
    // nobody adopted is destroyed while the application still stands.
    static EventCard* shared();

    // Keeps the event and lays the card out for it, replacing whatever an
    // earlier call laid out.
    // With "停止" offered, that button calls onStop.
    void setEvent(const model::Event& event, StopOffer stop = StopOffer::None);
    const model::Event& shownEvent() const { return shownEvent_; }

    // What it shows, for tests and the owner.
    QWidget* panel() const { return panel_; }
    QLabel* descriptionLabel() const { return description_; }
    QLabel* categoryBadge() const { return badge_; }
    QLabel* peopleLabel() const { return people_; }
    QLabel* placeLabel() const { return place_; }
    toolkit::Button* button(int tag) const;

    // Adopts the card into `view` (it stays there for later events), over
    // everything else in it, and shows it.
    void showInView(QWidget* view);

    ChoiceBlock onChoice;
    std::function<void()> onStop;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    static QString startText(model::Moment start);
    EventCard();

    void buttonClicked(toolkit::Button* button);
    // What the button of that tag does.
    void choose(int tag);

    // Lays the rows out from `top`, each under the one before; answers where the last ended.
    int layOutRows(QWidget* content, int top);
    void layOutButtons(QWidget* content, int top);

    model::Event shownEvent_;
    // Everything one call lays out, so that the next call can drop it whole.
    QPointer<QWidget> content_;
    QPointer<QWidget> panel_;
    QPointer<QLabel> description_, badge_, people_, place_;
    // A button's click is still on its way out while the owner's callback runs;
    // a card rebuilt from within that callback lets the old content go later.
    bool inCallBack_ = false;
};

}  // namespace tolvane::recording
