#include "toolkit/Window.h"

#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "toolkit/Display.h"
#include "toolkit/TransitionGate.h"

namespace tolvane::toolkit {

namespace {
QPointer<Window>& key() {
    static QPointer<Window> window;
    return window;
}
}  // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
    setFixedSize(Display::size());
    setWindowTitle(QStringLiteral("Tolvane"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

Window::~Window() {
    // Screens and their views go before the window's own children.
    root_.reset();
}

Window* Window::keyWindow() { return key().data(); }

void Window::setRootViewController(ViewController* controller) {
    root_.reset(controller);
    controller->setParent(nullptr);
    QWidget* shown = controller->view();
    shown->setParent(this);
    shown->setGeometry(rect());
}

void Window::makeKeyAndVisible() {
    key() = this;
    if (root_) root_->notifyWillAppear(false);
    show();
    if (root_) root_->notifyDidAppear(false);
}

bool Window::event(QEvent* event) {
    // The native window exists from the first show on; its expose and update
    // events are where the backing store gets painted and flushed.
    if (event->type() == QEvent::WinIdChange || (event->type() == QEvent::Show && windowHandle()))
        windowHandle()->installEventFilter(this);
    return QWidget::event(event);
}

bool Window::eventFilter(QObject*, QEvent* event) {
    // Pointer input enters here, before Qt hands it to a widget.
    if (TransitionGate::ignores(event)) return true;
    if (!painted_ && (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)) {
        // The frame is painted once this event has been handled.
        QTimer::singleShot(0, this, [this] {
            if (painted_) return;
            painted_ = true;
            Q_EMIT firstFramePainted();
        });
    }
    return false;
}

}  // namespace tolvane::toolkit
