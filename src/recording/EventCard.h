#pragma once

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
// range, description, category on its colour, name, participants and place,
// with "取消" and "编辑". One card serves the whole application; the owner
// fills it, shows it in its view and hides it again in onChoice.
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

    // The one card, made on first use at (0, 0, 320, display height) with no
    // parent. Whoever adopts it into a view owns it from then on; once that view
    // (and the card with it) is gone, the next call makes a fresh card. A card
    // nobody adopted is destroyed while the application still stands.
    static EventCard* shared();

    // Keeps the event and lays the card out for it, replacing whatever an
    // earlier call laid out. With "停止" offered, that button calls onStop.
    void setEvent(const model::Event& event, StopOffer stop = StopOffer::None);
    const model::Event& shownEvent() const { return shownEvent_; }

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

    model::Event shownEvent_;
    // Everything one call lays out, so that the next call can drop it whole.
    QPointer<QWidget> content_;
    // A button's click is still on its way out while the owner's callback runs;
    // a card rebuilt from within that callback lets the old content go later.
    bool inCallBack_ = false;
};

}  // namespace tolvane::recording
