/*
 * Builds menu entries held by shared_ptr and runs their actions. An entry is enabled only while
 * its QObject target still exists and an action is set. performAction checks this, then calls the
 * action directly when there is no application or when it is already on the application's thread.
 * Otherwise it queues the call onto that thread and blocks until the call has run.
 */
#include "recording/PopMenuItem.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <utility>

namespace tolvane::recording {

std::shared_ptr<PopMenuItem> PopMenuItem::menuItem(const QString& title, const QPixmap& image, QObject* target,
                                                   Action action) {
    return std::make_shared<PopMenuItem>(title, image, target, std::move(action));
}

std::shared_ptr<PopMenuItem> PopMenuItem::menuItem(const QString& title, const QPixmap& image, QObject* target,
                                                   const QColor& backgroundColor, Action action) {
    auto item = menuItem(title, image, target, std::move(action));
    item->setBackColor(backgroundColor);
    return item;
}

PopMenuItem::PopMenuItem(QString title, QPixmap image, QObject* target, Action action)
    : title_(std::move(title)), image_(std::move(image)), target_(target), action_(std::move(action)) {}

bool PopMenuItem::enabled() const { return !target_.isNull() && static_cast<bool>(action_); }

void PopMenuItem::performAction() {
    if (!enabled()) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        action_(*this);
        return;
    }
    // Screens are only touched from the main thread.
    QMetaObject::invokeMethod(
        application,
        [this] {
            // Checked again because the target may be destroyed while the call waits in the queue.
            if (enabled()) action_(*this);
        },
        Qt::BlockingQueuedConnection);
}

QString PopMenuItem::description() const {
    // The item's address is printed with %p, so entries with the same title still give different
    // text.
    return QStringLiteral("<PopMenuItem #%1 %2>").arg(QString::asprintf("%p", static_cast<const void*>(this)), title_);
}

}  // namespace tolvane::recording
