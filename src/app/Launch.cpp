#include "app/Launch.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/AppDelegate.h"
#include "toolkit/Window.h"

namespace tolvane::app {

namespace {

bool displayAvailable() {
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(variable); value && *value) return true;
    return false;
}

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
        std::printf("first-frame %lld\nrss-kb %ld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec,
                    residentKb);
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

}  // namespace

int runWindow(int argc, char** argv) {
    if (!displayAvailable()) {
        std::fprintf(stderr, "tolvane: no display available; here is today's day list instead\n");
        return -1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QApplication::setDesktopFileName(QStringLiteral("tolvane"));
    AppDelegate delegate;
    delegate.didFinishLaunching();
    if (std::getenv("TOLVANE_REPORT_FIRST_FRAME")) reportFirstFrame(delegate.window());
    return QApplication::exec();
}

}  // namespace tolvane::app
