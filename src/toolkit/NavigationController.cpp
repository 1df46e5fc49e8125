/*
 * Lays out a content area and a bar inside the controller's view, and keeps the bar showing the
 * items of whichever screen is on top of the stack. A push places the new screen's view in the
 * content area over the one below and slides it in from the right. A pop slides the leaving view
 * out to the right and deletes it afterwards. Both screens get appearance notifications around
 * each move, and the screen underneath is hidden only when a push's slide ends.
 */
#include "toolkit/NavigationController.h"

#include <QPainter>
#include <algorithm>

#include "toolkit/Animation.h"
#include "toolkit/Display.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/Style.h"
#include "toolkit/TransitionGate.h"

namespace tolvane::toolkit {

namespace {
// 64 points, the status strip plus the navigation bar; the content area starts there.
constexpr int kBarBottom = Display::kStatusBarHeight + Display::kNavigationBarHeight;
}

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent), tint_(rgb(0x484850)) {}

void NavigationBar::setTint(const QColor& color) {
    tint_ = color;
    update();
}

void NavigationBar::setBackgroundImage(const QPixmap& image) {
    background_ = image;
    update();
}

// Every child widget of the bar is hidden, then this item's widgets are reparented into the bar
// and shown, so only the current item's widgets remain visible.
void NavigationBar::show(NavigationItem& item) {
    // Items of the screen that was on top before stay with that screen, hidden.
    for (QObject* child : children())
        if (auto* widget = qobject_cast<QWidget*>(child)) widget->hide();
    title_ = item.title();
    const int barTop = Display::kStatusBarHeight, barHeight = Display::kNavigationBarHeight;
    auto centreVertically = [&](QWidget* w, int x) {
        w->setParent(this);
        // A widget that has no size yet takes its size hint.
        const QSize size = w->size().isEmpty() ? w->sizeHint() : w->size();
        // Centred within the 44-point bar below the status strip: a 30-high item gets y = 20 + (44
        // − 30) / 2 = 27.
        w->setGeometry(x, barTop + (barHeight - size.height()) / 2, size.width(), size.height());
        w->show();
        w->raise();
    };
    // Items keep a small margin from the window's edges, as the phone's bar does.
    constexpr int kMargin = 8;
    // The left item keeps its own x unless that falls inside the margin.
    if (QWidget* left = item.leftItem()) centreVertically(left, std::max(left->x(), kMargin));
    if (QWidget* titleView = item.titleView()) {
        const QSize size = titleView->size().isEmpty() ? titleView->sizeHint() : titleView->size();
        titleView->resize(size);
        // The title view is centred across the bar's full width: a 100-wide view in a 320-wide bar
        // starts at x 110.
        centreVertically(titleView, (width() - size.width()) / 2);
    }
    if (QWidget* right = item.rightItem()) {
        const QSize size = right->size().isEmpty() ? right->sizeHint() : right->size();
        right->resize(size);
        // The right item sits flush with the right margin: 60 wide in a 320-wide bar gives x 252.
        centreVertically(right, width() - kMargin - size.width());
    }
    update();
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!background_.isNull()) {
        painter.fillRect(rect(), tint_);
        // The image covers only the bar below the status strip, which keeps the plain tint.
        painter.drawPixmap(QRect(0, Display::kStatusBarHeight, width(), Display::kNavigationBarHeight), background_);
    } else {
        painter.fillRect(rect(), tint_);
    }
    if (!title_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(systemFont(20, true));
        // The title is drawn only when it is not empty, centred in the bar below the status strip.
        painter.drawText(QRect(0, Display::kStatusBarHeight, width(), Display::kNavigationBarHeight), Qt::AlignCenter,
                         title_);
    }
}

NavigationController::NavigationController(ViewController* root, QObject* parent) : ViewController(parent) {
    // Ownership moves to the stack's unique_ptr, so the QObject parent is dropped.
    root->setParent(nullptr);
    root->navigationController_ = this;
    stack_.emplace_back(root);
}

NavigationController::~NavigationController() {
    // Screens go before the bar that holds their items.
    while (!stack_.empty()) stack_.pop_back();
}

void NavigationController::loadView() {
    ViewController::loadView();
    QWidget* root = view();
    const QSize size = Display::size();
    root->resize(size);
    content_ = new QWidget(root);
    content_->setGeometry(0, kBarBottom, size.width(), size.height() - kBarBottom);
    // The bar is created after the content area, so it stacks above it.
    bar_ = new NavigationBar(root);
    bar_->setGeometry(0, 0, size.width(), kBarBottom);
    // The bottom screen goes into the content area and its items into the bar.
    place(stack_.front().get());
    showItems();
}

int NavigationController::contentHeight() const { return Display::size().height() - kBarBottom; }

// Only the top screen is told, since the screens below it are covered.
void NavigationController::viewWillAppear(bool animated) { topViewController()->notifyWillAppear(animated); }

void NavigationController::place(ViewController* controller) {
    QWidget* shown = controller->view();
    shown->setParent(content_);
    // The screen's view fills the whole content area.
    shown->setGeometry(0, 0, content_->width(), content_->height());
    shown->show();
}

void NavigationController::showItems() {
    NavigationItem& item = topViewController()->navigationItem();
    bar_->show(item);
    // The observer checks that the item still belongs to the top screen before redrawing, so a
    // screen below that changes its items leaves the bar alone.
    item.setObserver([this, &item] {
        if (&topViewController()->navigationItem() == &item) bar_->show(item);
    });
}

ViewController* NavigationController::topViewController() const { return stack_.back().get(); }

ViewController* NavigationController::frontmostViewController() {
    // A screen presented by the controller itself comes before anything on the stack.
    if (presentedViewController()) return ViewController::frontmostViewController();
    return topViewController()->frontmostViewController();
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    // Makes sure the bar and content area exist before the new screen is placed.
    view();
    ViewController* below = topViewController();
    controller->setParent(nullptr);
    controller->navigationController_ = this;
    stack_.emplace_back(controller);
    // The screen below hears it is leaving before the new one is placed and told it will appear.
    below->notifyWillDisappear(animated);
    place(controller);
    QWidget* shown = controller->view();
    controller->notifyWillAppear(animated);
    showItems();
    // Raised so that it covers the screen below, which stays visible until the slide ends.
    shown->raise();
    // Escape goes back, as the screen's back item does, unless the screen says otherwise.
    KeyCommands::of(shown).addDefault(Qt::Key_Escape, [this] { popViewController(true); });
    // It is moved one content width to the right only when animating, so the slide to 0,0 comes in
    // from the right edge.
    if (animated && Animation::enabled()) shown->move(content_->width(), 0);
    TransitionGate* gate = TransitionGate::of(shown);
    QAbstractAnimation* slide =
        Animation::animate(shown, "pos", QPoint(0, 0), animated ? 0.3 : 0, [below, controller, animated] {
            below->view()->hide();
            controller->notifyDidAppear(animated);
        });
    if (gate) gate->moves(slide);
}

void NavigationController::popViewController(bool animated) {
    // The root screen is never popped.
    if (stack_.size() < 2) return;
    // Released from the stack so that it outlives the pop until its slide ends; deleteLater frees
    // it then.
    ViewController* leaving = stack_.back().release();
    stack_.pop_back();
    ViewController* below = topViewController();
    leaving->notifyWillDisappear(animated);
    // Shown again, because the push that covered it hid it.
    below->view()->show();
    below->notifyWillAppear(animated);
    showItems();
    // Kept above the uncovered screen while it slides out.
    leaving->view()->raise();
    TransitionGate* gate = TransitionGate::of(leaving->view());
    QAbstractAnimation* slide = Animation::animate(leaving->view(), "pos", QPoint(content_->width(), 0),
                                                   animated ? 0.3 : 0, [leaving, below, animated] {
                                                       leaving->deleteLater();
                                                       below->notifyDidAppear(animated);
                                                   });
    if (gate) gate->moves(slide);
}

void NavigationController::setBarTintColor(const QColor& color) {
    // view() first, so that the bar exists.
    view();
    bar_->setTint(color);
}

void NavigationController::setBarBackgroundImage(const QPixmap& image) {
    view();
    bar_->setBackgroundImage(image);
}

}  // namespace tolvane::toolkit
