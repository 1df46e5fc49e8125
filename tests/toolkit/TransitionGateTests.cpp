#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

#include "support/SystemPointer.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TransitionGate.h"
#include "toolkit/ViewController.h"
#include "toolkit/Window.h"

namespace tolvane::toolkit {
namespace {

using testsupport::SystemPointer;

// Where every screen of these tests has its one button: the same place on each,
// as the editors' ✓ lies over the day's + and their ✕ over the logo.
const QRect kSpot(280, 25, 29, 29);

// A screen with one button at kSpot, counting its clicks and doing `action` on each.
class Screen : public ViewController {
public:
    explicit Screen(std::function<void(Screen&)> action = {}) : action_(std::move(action)) {}
    Button* button() {
        view();
        return button_;
    }
    int clicks = 0;

protected:
    void viewDidLoad() override {
        button_ = new Button(view());
        button_->setGeometry(kSpot);
        QObject::connect(button_, &QAbstractButton::clicked, this, [this] {
            ++clicks;
            if (action_) action_(*this);
        });
    }

private:
    std::function<void(Screen&)> action_;
    Button* button_ = nullptr;
};

// Animations as the program has them (on) or as the other tests have them (off).
class Animations {
public:
    explicit Animations(bool on) { Animation::setEnabled(on); }
    ~Animations() { Animation::setEnabled(false); }
};

// The time a person leaves between the two clicks of a double click, and more
// than any change of screens takes.
constexpr int kDoubleClickGap = 150;
constexpr int kSettle = 600;

class Gate : public ::testing::TestWithParam<bool> {
protected:
    Gate() : animations(GetParam()) {}

    // A window on `root`, shown.
    Window& open(ViewController* root) {
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }

    Animations animations;
    Window window;
};

TEST_P(Gate, ADoubleClickOnAButtonThatDismissesItsScreenActsOnceAndStopsThere) {
    auto* root = new Screen;
    open(root);
    auto* modal = new Screen([](Screen& s) { s.dismissViewController(true); });
    root->presentViewController(modal, true);
    SystemPointer pointer(&window);
    pointer.wait(kSettle);
    ASSERT_EQ(root->presentedViewController(), modal);
    pointer.doubleClick(kSpot.center(), kDoubleClickGap);
    pointer.wait(kSettle);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(root->clicks, 0) << "the second click reached the screen under the closed one";
}

TEST_P(Gate, TheSecondClickOfADoubleClickDoesNotReachTheScreenTheFirstOpened) {
    Screen* modal = nullptr;
    auto* root = new Screen([&modal](Screen& s) {
        modal = new Screen;
        s.presentViewController(modal, true);
    });
    open(root);
    SystemPointer pointer(&window);
    pointer.doubleClick(kSpot.center(), kDoubleClickGap);
    pointer.wait(kSettle);
    EXPECT_EQ(root->clicks, 1);
    ASSERT_EQ(root->presentedViewController(), modal);
    EXPECT_EQ(modal->clicks, 0);
    // The screen takes clicks once the double click is over.
    pointer.click(kSpot.center());
    EXPECT_EQ(modal->clicks, 1);
}

TEST_P(Gate, ADoubleClickOnAButtonThatPopsItsScreenActsOnceAndStopsThere) {
    auto* root = new Screen;
    auto* navigation = new NavigationController(root);
    open(navigation);
    auto* pushed = new Screen([](Screen& s) { s.navigationController()->popViewController(true); });
    navigation->pushViewController(pushed, true);
    SystemPointer pointer(&window);
    pointer.wait(kSettle);
    ASSERT_EQ(navigation->depth(), 2u);
    const QPoint spot = pushed->button()->mapTo(&window, pushed->button()->rect().center());
    pointer.doubleClick(spot, kDoubleClickGap);
    pointer.wait(kSettle);
    EXPECT_EQ(navigation->depth(), 1u);
    EXPECT_EQ(root->clicks, 0);
}

TEST_P(Gate, TheSecondClickOfADoubleClickDoesNotReachTheScreenTheFirstPushed) {
    Screen* pushed = nullptr;
    auto* root = new Screen([&pushed](Screen& s) {
        pushed = new Screen;
        s.navigationController()->pushViewController(pushed, true);
    });
    auto* navigation = new NavigationController(root);
    open(navigation);
    SystemPointer pointer(&window);
    pointer.doubleClick(pointer.centreOf(root->button()), kDoubleClickGap);
    pointer.wait(kSettle);
    EXPECT_EQ(root->clicks, 1);
    ASSERT_EQ(navigation->topViewController(), pushed);
    EXPECT_EQ(pushed->clicks, 0);
}

TEST_P(Gate, AClickOnceTheDoubleClickIntervalHasPassedActs) {
    auto* root = new Screen;
    open(root);
    root->presentViewController(new Screen([](Screen& s) { s.dismissViewController(true); }), true);
    SystemPointer pointer(&window);
    pointer.wait(kSettle);
    pointer.click(kSpot.center());
    pointer.wait(kSettle + QGuiApplication::styleHints()->mouseDoubleClickInterval());
    pointer.click(kSpot.center());
    EXPECT_EQ(root->clicks, 1);
    // A click elsewhere is no double click: it acts as soon as the change is over.
    root->presentViewController(new Screen([](Screen& s) { s.dismissViewController(true); }), true);
    pointer.wait(kSettle);
    pointer.click(kSpot.center());
    while (window.transitionGate().changing()) pointer.wait(10);
    auto* other = new Button(root->view());
    other->setGeometry(20, 300, 60, 60);
    other->show();
    int others = 0;
    QObject::connect(other, &QAbstractButton::clicked, [&others] { ++others; });
    pointer.click(pointer.centreOf(other));
    EXPECT_EQ(others, 1);
}

TEST_P(Gate, AGestureBegunBeforeAChangeEndsWhereItBegan) {
    auto* root = new Screen;
    open(root);
    SystemPointer pointer(&window);
    pointer.press(kSpot.center());
    root->presentViewController(new Screen, true);  // while the button is held
    pointer.release();
    EXPECT_EQ(root->clicks, 1) << "the release of a press delivered before the change is delivered";
    EXPECT_FALSE(root->button()->isDown());
}

INSTANTIATE_TEST_SUITE_P(AnimationsOnAndOff, Gate, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Animated" : "AtOnce"; });

// Clicks while a screen slides in or out: nothing under it or on it takes them.
TEST(GateWhileChanging, PointerInputIsIgnoredUntilTheChangeIsOver) {
    Animations animations(true);
    Window window;
    auto* root = new Screen;
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* below = new Button(root->view());
    below->setGeometry(root->view()->rect());
    below->show();
    int belowClicks = 0;
    QObject::connect(below, &QAbstractButton::clicked, [&belowClicks] { ++belowClicks; });

    SystemPointer pointer(&window);
    auto* modal = new Screen;
    root->presentViewController(modal, true);
    ASSERT_TRUE(window.transitionGate().changing());
    pointer.click(QPoint(160, 300));  // the incoming screen is still at the bottom
    pointer.wait(50);
    if (window.transitionGate().changing() && modal->view()->y() > 20)
        pointer.click(QPoint(160, modal->view()->y() - 10));  // just above it
    pointer.wait(kSettle);
    EXPECT_FALSE(window.transitionGate().changing());
    EXPECT_EQ(belowClicks, 0);

    root->dismissViewController(true);
    pointer.click(pointer.centreOf(modal->button()));
    EXPECT_EQ(modal->clicks, 0) << "a leaving screen takes no click";
    pointer.wait(kSettle);
    pointer.click(QPoint(160, 300));
    EXPECT_EQ(belowClicks, 1) << "once it is over, clicks act";
}


// A sheet that slides up is a move like a screen's: while it moves, its
// window takes neither clicks nor keys; another window is not held up by it.
TEST(GateWhileChanging, ASlidingSheetHoldsPointerAndKeysOfItsWindowAlone) {
    Animations animations(true);
    Window window, other;
    auto* root = new Screen;
    auto* otherRoot = new Screen;
    other.setRootViewController(otherRoot);
    other.show();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int escapes = 0, done = 0;
    auto* sheet = new ActionSheet(QStringLiteral("\n\n"));
    QObject::connect(sheet, &ActionSheet::dismissed, [&escapes](int) { ++escapes; });
    auto* doneButton = new Button(sheet->container());
    doneButton->setGeometry(0, 0, 320, 30);
    QObject::connect(doneButton, &QAbstractButton::clicked, [&done] { ++done; });
    sheet->showInWindow();
    ASSERT_TRUE(window.transitionGate().changing());
    EXPECT_FALSE(other.transitionGate().changing());

    SystemPointer pointer(&window);
    pointer.click(pointer.centreOf(doneButton));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(done, 0) << "a button of a sheet still sliding takes no click";
    EXPECT_EQ(escapes, 0) << "no key while the sheet moves";
    SystemPointer otherPointer(&other);
    otherPointer.click(kSpot.center());
    EXPECT_EQ(otherRoot->clicks, 1) << "another window's gate is its own";

    while (window.transitionGate().changing()) pointer.wait(10);
    pointer.wait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    pointer.click(pointer.centreOf(doneButton));
    EXPECT_EQ(done, 1) << "at rest, it does";
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1) << "and Escape closes the sheet";
}

}  // namespace
}  // namespace tolvane::toolkit
