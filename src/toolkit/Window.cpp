#include "toolkit/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "toolkit/Alert.h"
#include "toolkit/Display.h"
#include "toolkit/KeyCommands.h"

namespace tolvane::toolkit {

namespace {
QPointer<Window>& key() {
    static QPointer<Window> window;
    return window;
}

bool contains(const QWidget* layer, const QWidget* widget) {
    return layer && widget && (layer == widget || layer->isAncestorOf(widget));
}

// Whether a text field takes the key for itself (a character, the cursor
// keys, Return in a text of several lines): the question Qt asks before shortcuts.
bool typingWants(QWidget* focus, const QKeyEvent& event) {
    QKeyEvent probe(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                    static_cast<quint16>(event.count()));
    probe.ignore();
    QCoreApplication::sendEvent(focus, &probe);
    return probe.isAccepted();
}

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent) {
    setFixedSize(Display::size());
    setWindowTitle(QStringLiteral("Tolvane"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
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

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        if (auto* receiver = qobject_cast<QWidget*>(watched); receiver && receiver->window() == this)
            return routeKey(receiver, static_cast<QKeyEvent&>(*event));
    // Everything else is watched on the native window alone (the application's
    // filter sees the same events again): pointer input enters there, before
    // Qt hands it to a widget.
    if (watched != windowHandle()) return false;
    if (gate_.ignoresPointer(event)) return true;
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

void Window::closeEvent(QCloseEvent* event) {
    // Only the person's hand arrives as the window system's own event; the
    // program's own closing (quitting, or after the question) goes through.
    if (closing_ || !event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    askToClose();
}

void Window::askToClose() {
    if (closeQuestion_) return;
    ViewController* front = root_ ? root_->frontmostViewController() : nullptr;
    if (!front || !front->hasUnsavedChanges()) {
        closeWithoutAsking();
        return;
    }
    enum Answer { GoBack, Save, Discard };
    QPointer<ViewController> asked(front);
    auto* question = new Alert(tr("要保存所做的更改吗?"), tr("不保存, 这些更改就没有了。"),
                               [this, asked](Alert&, int answer) {
                                   if (answer == GoBack || !asked) return;
                                   // A save the screen refuses leaves it open, saying why.
                                   if (answer == Save && !asked->saveChanges()) return;
                                   // Closed from within the alert's own click: after it has gone.
                                   QTimer::singleShot(0, this, [this] { closeWithoutAsking(); });
                               },
                               tr("返回编辑"), {tr("保存"), tr("不保存")});
    closeQuestion_ = question;
    question->show();
}

void Window::closeWithoutAsking() {
    closing_ = true;
    if (!close()) closing_ = false;
}

bool Window::routeKey(QWidget* receiver, QKeyEvent& event) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != this) focus = nullptr;
    // Only the key's first receiver routes it; on its way up it is left alone.
    if (receiver != (focus ? focus : this)) return false;
    QWidget* layer = KeyCommands::frontmostLayer(this);
    if (!layer) return false;
    if (focus && !contains(layer, focus)) {
        // A field left focused under a layer that came over it types nothing
        // more; the key goes on as if nothing had the focus.
        focus->clearFocus();
        QCoreApplication::sendEvent(this, &event);
        return true;
    }
    // While a screen or a sheet moves, no key: a second Return must not save
    // twice, nor a second Escape reach the screen underneath half-way.
    if (gate_.ignoresKey()) return true;
    const bool typing = focus && typingWants(focus, event);
    if (KeyCommands::find(layer)->run(event, typing)) return true;
    // The window's own commands (quitting) hold over every layer.
    return layer != this && KeyCommands::find(this) && KeyCommands::find(this)->run(event, typing);
}

bool Window::focusNextPrevChild(bool next) {
    QWidget* layer = KeyCommands::frontmostLayer(this);
    if (!layer) return QWidget::focusNextPrevChild(next);
    QWidget* focus = QApplication::focusWidget();
    QWidget* start = contains(layer, focus) ? focus : layer;
    // The focus chain runs through the whole window; Tab keeps to the layer's part of it.
    for (QWidget* w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == start) return true;
        if (contains(layer, w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() &&
            w->isEnabled() && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

}  // namespace tolvane::toolkit
