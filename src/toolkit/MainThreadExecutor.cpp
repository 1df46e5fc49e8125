#include "toolkit/MainThreadExecutor.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/MainThread.h"

namespace tolvane::toolkit {

void installMainThreadExecutor() {
    static QCoreApplication* installedFor = nullptr;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application == installedFor) return;
    installedFor = application;
    platform::MainThread::install([application](std::function<void()> task) {
        QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
    });
    // Without the application there is no loop to run tasks: they wait again.
    QObject::connect(application, &QObject::destroyed, [] {
        installedFor = nullptr;
        platform::MainThread::install({});
    });
}

}  // namespace tolvane::toolkit
