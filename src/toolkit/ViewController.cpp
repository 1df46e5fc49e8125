/*
 * Builds each screen's view the first time it is asked for, and lets one screen cover the window
 * with another. Presenting stores the new screen in presented_, which owns it, and sets the new
 * screen's presenting_ back-link; navigationController(), frontmostViewController() and dismissal
 * all walk that pair. Both present and dismiss hand their slide animation to the window's
 * TransitionGate. They send the will-appear and will-disappear notices before the slide, and the
 * did-appear ones from the animation's finishing callback.
 */
#include "toolkit/ViewController.h"

#include "toolkit/Animation.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TransitionGate.h"
#include "toolkit/Window.h"

namespace tolvane::toolkit {

// Each setter stores its value and then calls changed(), so an observer set with setObserver hears
// of every change; setting an equal value again still notifies.
void NavigationItem::setLeftItem(QWidget* item) {
    left_ = item;
    changed();
}
void NavigationItem::setTitleView(QWidget* view) {
    title_ = view;
    changed();
}
void NavigationItem::setRightItem(QWidget* item) {
    right_ = item;
    changed();
}
void NavigationItem::setTitle(const QString& title) {
    titleText_ = title;
    changed();
}

ViewController::ViewController(QObject* parent) : QObject(parent) {}

// The presented screen is destroyed first, so its destructor runs while this screen and its view
// still exist.
ViewController::~ViewController() {
    presented_.reset();
    // Bar items live in the bar, not in the view; they go with the screen.
    for (QWidget* item : {navigationItem_.leftItem(), navigationItem_.titleView(), navigationItem_.rightItem()})
        delete item;
    delete view_.data();  // null when a parent already took it down
}

// The first call runs loadView and then viewDidLoad; later calls return the stored view. If
// loadView leaves view_ null, every call runs both again and returns null.
QWidget* ViewController::view() {
    if (!view_) {
        loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto* plain = new QWidget;
    plain->setAutoFillBackground(true);
    QPalette palette = plain->palette();
    palette.setColor(QPalette::Window, Qt::white);
    plain->setPalette(palette);
    setView(plain);
}

// Climbs the presenter chain. For example, A in a stack presents B and B presents C; C and B have
// no controller of their own, so C answers with A's controller.
NavigationController* ViewController::navigationController() const {
    for (const ViewController* c = this; c; c = c->presenting_)
        if (c->navigationController_) return c->navigationController_;
    return nullptr;
}

ViewController* ViewController::frontmostViewController() {
    return presented_ ? presented_->frontmostViewController() : this;
}

void ViewController::notifyWillAppear(bool animated) { viewWillAppear(animated); }
void ViewController::notifyDidAppear(bool animated) { viewDidAppear(animated); }
void ViewController::notifyWillDisappear(bool animated) { viewWillDisappear(animated); }

void ViewController::presentViewController(ViewController* controller, bool animated,
                                           std::function<void()> completion) {
    Window* window = Window::keyWindow();
    // Only one presented screen at a time, and only when there is a key window; otherwise the new
    // controller is deleted at once, so callers must not use it after a refused call.
    if (!window || presented_) {
        delete controller;
        return;
    }
    // presented_ now owns the controller, so it is detached from any QObject parent that would
    // otherwise also delete it.
    controller->setParent(nullptr);
    presented_.reset(controller);
    controller->presenting_ = this;
    QWidget* shown = controller->view();
    shown->setParent(window);
    // When animated and animations are enabled, the view starts one window height lower, at y =
    // height, and slides up to (0, 0); otherwise it starts at (0, 0).
    shown->setGeometry(0, animated && Animation::enabled() ? window->height() : 0, window->width(), window->height());
    controller->notifyWillAppear(animated);
    shown->show();
    shown->raise();
    // Escape leaves it as its ✕ does, unless the screen says otherwise.
    KeyCommands::of(shown).addDefault(Qt::Key_Escape, [controller] { controller->dismissViewController(true); });
    TransitionGate* gate = TransitionGate::of(window);
    QAbstractAnimation* slide =
        Animation::animate(shown, "pos", QPoint(0, 0), animated ? 0.3 : 0, [controller, animated, completion] {
            controller->notifyDidAppear(animated);
            if (completion) completion();
        });
    // The gate counts the slide as a running move until the animation finishes or is destroyed.
    if (gate) gate->moves(slide);
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    // With nothing presented, the request goes up to the presenter, which is how a presented
    // screen dismisses itself; a root screen with nothing presented does nothing.
    if (!presented_) {
        if (presenting_) presenting_->dismissViewController(animated, std::move(completion));
        return;
    }
    // Taken out of presented_ at once, so a second dismiss during the slide goes on to this
    // screen's presenter instead of sliding it again; the finishing callback deletes it with
    // deleteLater.
    ViewController* leaving = presented_.release();
    leaving->notifyWillDisappear(animated);
    // The screen underneath comes back into view.
    notifyWillAppear(animated);
    QWidget* shown = leaving->view();
    // It slides down to the parent's bottom edge, for example to y = 480 in a window 480 high, so
    // it ends fully out of sight.
    const int bottom = shown->parentWidget() ? shown->parentWidget()->height() : shown->height();
    TransitionGate* gate = TransitionGate::of(shown);
    QAbstractAnimation* slide =
        Animation::animate(shown, "pos", QPoint(0, bottom), animated ? 0.3 : 0, [this, leaving, animated, completion] {
            leaving->view()->hide();
            leaving->deleteLater();
            notifyDidAppear(animated);
            if (completion) completion();
        });
    if (gate) gate->moves(slide);
}

}  // namespace tolvane::toolkit
