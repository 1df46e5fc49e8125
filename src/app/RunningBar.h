#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "model/Calendar.h"
#include "model/RunningRecord.h"

namespace tolvane::app {

// The running record across the top strip of the bar, above every screen of
// the navigation stack: its name and a clock that counts, on its category's
// colour; hidden while nothing runs. A tap asks for its card.
//
// It looks at the record every second, and each look brings the record up to
// date as any look does: its slots fill as they begin, without a process of
// its own, and a start or stop made elsewhere (the command line) shows here.
class RunningBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    explicit RunningBar(QWidget* parent = nullptr);

    // Looks at the running record now. Answers whether anything on the day's
    // slots changed since the last look (slots filled, a record started,
    // stopped or given up here or elsewhere). A record that stopped itself is
    // told through stoppedItself.
    bool refresh();
    const model::RunningRecord::Status& status() const { return status_; }
    // The event of the slot the running record filled last: the one its card shows.
    std::optional<model::Event> currentEvent() const;
    // What the strip reads ("读书  1:02:03"); empty while nothing runs.
    QString shownText() const;
    // What the bar takes as now; tests set their own.
    void setClock(std::function<model::Moment()> clock) { clock_ = std::move(clock); }

Q_SIGNALS:
    // The day list and the grid load again.
    void slotsChanged();
    void stoppedItself(const QString& text);
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void tick();

    QTimer ticker_;
    model::RunningRecord::Status status_;
    std::function<model::Moment()> clock_ = model::calendar::now;
    // A store that fails is told once, not every second.
    std::string lastFailure_;
};

}  // namespace tolvane::app
