#include "app/Launch.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "analytics/Tally.h"
#include "app/AppDelegate.h"
#include "app/Translators.h"
#include "platform/Display.h"
#include "platform/NotificationCenter.h"
#include "toolkit/Window.h"

namespace tolvane::app {

namespace {

// For the start-up benchmark: the monotonic clock at the first painted frame
// and the memory resident then, then quit.
void reportFirstFrame(toolkit::Window* window) {
    QObject::connect(window, &toolkit::Window::firstFramePainted, window, [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        long residentKb = -1;
        if (FILE* status = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::strncmp(line, "VmRSS:", 6) == 0) std::sscanf(line + 6, "%ld", &residentKb);
            std::fclose(status);
        }
        std::printf("first-frame %lld\nrss-kb %ld\n",
                    static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec, residentKb);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

// SIGTERM, SIGINT and SIGHUP (the terminal or login session that started the
// program going away) end the application the way closing its window does.
// The handler may only do async-signal-safe work, so it writes one byte to a
// pipe that the event loop watches.
int quitPipe[2] = {-1, -1};

void quitOnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = saved;
}

void quitOnTerminationSignals(QApplication& application) {
    if (::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [] {
        char bytes[16];
        while (::read(quitPipe[0], bytes, sizeof bytes) > 0) {}
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = quitOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored from the start stays ignored (nohup, a background job).
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

// Ends the analytics session and saves its records, once. Normally quitting
// does it; when the display goes away under the window (the X server ending
// with the login session), Qt ends the process with exit() and no quit comes,
// so the exit does it instead.
void postTermination() {
    static std::atomic<bool> posted{false};
    if (posted.exchange(true)) return;
    platform::NotificationCenter::defaultCenter().post(platform::NotificationCenter::termination);
    // The records of the last session are on disk before the process ends.
    analytics::Tally::sharedInstance().waitForSaves();
}

// The application's life cycle reaches the analytics client through the
// notification centre.
void postLifeCycle(QApplication& application) {
    using platform::NotificationCenter;
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &application,
                     [](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             NotificationCenter::defaultCenter().post(NotificationCenter::activation);
                         else if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden)
                             NotificationCenter::defaultCenter().post(NotificationCenter::resignation);
                     });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, postTermination);
    std::atexit(postTermination);
}

}  // namespace

int runWindow(int argc, char** argv) {
    if (!platform::displayAvailable()) {
        std::fprintf(stderr, "tolvane: no display available; here is today's day list instead\n");
        return -1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setDesktopFileName(QStringLiteral("tolvane"));
    // Before the first screen is built: every text is looked up as it is set.
    translators::install(platform::languageOfEnvironment());
    quitOnTerminationSignals(application);
    postLifeCycle(application);
    AppDelegate delegate;
    delegate.didFinishLaunching();
    if (std::getenv("TOLVANE_REPORT_FIRST_FRAME")) reportFirstFrame(delegate.window());
    return QApplication::exec();
}

}  // namespace tolvane::app
