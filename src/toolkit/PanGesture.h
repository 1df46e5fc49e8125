#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace tolvane::toolkit {

// Recognises a finger (the pointer, button held) moving over a widget. It
// watches the presses, moves and releases that reach the target, from the
// target itself or from its children that let them pass, and stays out of the
// way until the pointer has moved kStartDistance points and shouldBegin agrees;
// from then on it takes the moves and the release.
//
// The velocity comes from the events' own timestamps, so a slow hand and a
// flick of the same length are told apart however fast the events arrive.
class PanGesture : public QObject {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr double kStartDistance = 10;

    explicit PanGesture(QWidget* target);

    // Asked once the pointer has moved far enough, with the movement so far.
    // Unset: every movement begins a pan.
    std::function<bool(QPointF translation)> shouldBegin;

    State state() const { return state_; }
    bool isActive() const { return state_ == State::Began || state_ == State::Changed; }
    // The pointer in the target's coordinates.
    QPointF location() const;
    // The movement since the press.
    QPointF translation() const { return global_ - pressGlobal_; }
    // Points per second over the last step.
    QPointF velocity() const { return velocity_; }

Q_SIGNALS:
    // Began, Changed, then Ended, or Cancelled when something else took the
    // pointer away (the list's release far off screen when it starts scrolling).
    void stateChanged(tolvane::toolkit::PanGesture::State state);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(QPointF global, quint64 timestamp);

    QPointer<QWidget> target_;
    State state_ = State::Failed;
    QPointF pressGlobal_, global_;
    quint64 timestamp_ = 0;
    QPointF velocity_;
};

}  // namespace tolvane::toolkit
