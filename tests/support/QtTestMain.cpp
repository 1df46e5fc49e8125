// GoogleTest entry for tests that drive real widgets: an offscreen Qt
// application, animations off so that every change lands at once, and the
// event loop as the main thread's executor.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "toolkit/Animation.h"
#include "toolkit/MainThreadExecutor.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TOLVANE_LOG", "0", 0);
    QApplication application(argc, argv);
    tolvane::toolkit::Animation::setEnabled(false);
    // Background loads hand their results to the event loop, as in the program.
    tolvane::toolkit::installMainThreadExecutor();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
