// The floor for start-up: a bare Qt Widgets window of the same size that
// reports its first painted frame the same way the application does.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

#include "support/ProcessFacts.h"

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (painted_) return;
        painted_ = true;
        tolvane::bench::reportFirstFrame();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Window window;
    window.setFixedSize(320, 568);
    window.show();
    return QApplication::exec();
}
