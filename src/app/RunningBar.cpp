/*
 * Shows a strip with the running record's name and elapsed time, refreshed once a second from the
 * event store. Each tick asks model::RunningRecord::show for the status. It emits slotsChanged
 * when the status reports a change or when its running record or filled slots differ. It emits
 * stoppedItself when the record stopped itself, and tapped on a release inside the strip. The
 * strip hides while nothing runs. A store failure leaves the shown status as it was.
 */
#include "app/RunningBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "model/EventStore.h"
#include "model/StoreError.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "toolkit/Style.h"

namespace tolvane::app {

namespace {

// "1:02:03": hours, minutes and seconds since the start.
QString elapsedText(std::chrono::seconds elapsed) {
    // Clamped so a start after now shows 0:00:00; hours do not wrap, so 3723 s gives 1:02:03 and
    // 90000 s gives 25:00:00.
    const long long total = std::max<long long>(0, elapsed.count());
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

RunningBar::RunningBar(QWidget* parent) : QWidget(parent) {
    resize(320, kHeight);
    setAccessibleName(tr("正在进行的事项"));
    setCursor(Qt::PointingHandCursor);
    // Hidden until a refresh finds a running record; the first tick comes about a second after
    // construction.
    hide();
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    ticker_.start();
}

bool RunningBar::refresh() {
    model::RunningRecord::Status latest;
    try {
        latest = model::RunningRecord::show(model::EventStore::instance(), platform::Preferences::standard(), clock_());
        // A success forgets the last message, so the same failure after a recovery is logged
        // again.
        lastFailure_.clear();
    } catch (const model::StoreError& error) {
        // The day list says so where it loads; here the strip keeps what it showed.
        if (lastFailure_ != error.what()) platform::log(std::string("running record: ") + error.what());
        lastFailure_ = error.what();
        return false;
    }
    // Compared before status_ is overwritten; a different running record or different filled slots
    // count even when show did not report a change.
    const bool changed = latest.changed || latest.running != status_.running || latest.filled != status_.filled;
    status_ = std::move(latest);
    if (status_.stoppedItself)
        Q_EMIT stoppedItself(toolkit::text(model::RunningRecord::stoppedItselfText(*status_.stoppedItself)));
    setVisible(status_.running.has_value());
    // Raised so the strip stays above siblings added after it.
    if (isVisible()) raise();
    setAccessibleDescription(shownText());
    update();
    return changed;
}

void RunningBar::tick() {
    if (refresh()) Q_EMIT slotsChanged();
}

std::optional<model::Event> RunningBar::currentEvent() const {
    // With no running record or no filled slots the store is not asked.
    if (!status_.running || status_.filled.empty()) return std::nullopt;
    const model::FilledSlot& last = status_.filled.back();
    try {
        // Asks for events starting within one second of the last filled slot's start and picks the
        // one whose id matches that slot's event.
        for (model::Event& event :
             model::EventStore::instance().eventsStartingBetween(last.start, last.start + std::chrono::seconds(1)))
            if (event.id == last.eventId) return std::move(event);
    } catch (const model::StoreError& error) {
        platform::log(std::string("running record: ") + error.what());
    }
    return std::nullopt;
}

QString RunningBar::shownText() const {
    if (!status_.running) return {};
    return toolkit::text(status_.running->name) + QStringLiteral("  ") + elapsedText(clock_() - status_.running->start);
}

void RunningBar::paintEvent(QPaintEvent*) {
    if (!status_.running) return;
    QPainter painter(this);
    painter.fillRect(rect(), toolkit::rgb(status_.running->category.color()));
    painter.setPen(Qt::black);
    painter.setFont(toolkit::systemFont(12));
    const QString clock = elapsedText(clock_() - status_.running->start);
    const int clockWidth = painter.fontMetrics().horizontalAdvance(clock);
    // The clock keeps its place; a long name ends in "…" before it.
    const QRect nameRoom(8, 0, width() - clockWidth - 24, height());
    painter.drawText(nameRoom, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(toolkit::text(status_.running->name), Qt::ElideRight,
                                                      nameRoom.width()));
    painter.drawText(QRect(width() - clockWidth - 8, 0, clockWidth, height()), Qt::AlignVCenter | Qt::AlignRight, clock);
}

void RunningBar::mouseReleaseEvent(QMouseEvent* event) {
    // Emits only when the release lies inside the strip, so pressing and then dragging out does
    // not count as a tap.
    if (rect().contains(event->position().toPoint())) Q_EMIT tapped();
    event->accept();
}

}  // namespace tolvane::app
