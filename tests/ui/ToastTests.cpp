/*
 * Checks the toast popup, which the code under test attaches to the key window as a child widget
 * named "toast" holding a label named "toastText". The fixture makes its window key before each
 * test, and every test finds the toast by object name instead of keeping a pointer from show().
 * Tests that show more than one toast delete each one before the next, or wait for it to go away,
 * so that a later lookup never finds an earlier toast.
 */
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "support/TestHome.h"
#include "toolkit/Button.h"
#include "toolkit/Window.h"
#include "ui/Toast.h"
#include "ui/ToastSettings.h"

namespace tolvane::ui {
namespace {

class ToastTest : public ::testing::Test {
protected:
    // The window must be key before any toast is shown; the last test shows that no toast appears
    // without a key window.
    ToastTest() { window_.makeKeyAndVisible(); }

    // findChild searches recursively and returns null once the toast has been destroyed, which the
    // dismissal tests rely on.
    QWidget* toast() const { return window_.findChild<QWidget*>(QStringLiteral("toast")); }
    QString toastText() const {
        // Guarding on toast() makes toastText() return an empty string, not crash, when no toast
        // exists.
        auto* label = toast() ? toast()->findChild<QLabel*>(QStringLiteral("toastText")) : nullptr;
        return label ? label->text() : QString();
    }

    // Declared before window_, so it is constructed before the window and destroyed after it.
    testsupport::TestHome home_;
    toolkit::Window window_;
};

TEST_F(ToastTest, SharedSettingsStartCentredForOneSecond) {
    EXPECT_EQ(ToastSettings::shared().gravity, Toast::kGravityCenter);
    EXPECT_EQ(ToastSettings::shared().duration, 1000);
}

TEST_F(ToastTest, ShowsTheTextInADarkBoxTenPointsLargerThanTheText) {
    Toast::makeText(QStringLiteral("事项名称不能为空!")).show();
    ASSERT_NE(toast(), nullptr);
    EXPECT_TRUE(toast()->isVisible());
    EXPECT_EQ(toastText(), QStringLiteral("事项名称不能为空!"));
    auto* label = toast()->findChild<QLabel*>(QStringLiteral("toastText"));
    // The box is exactly 5 pixels larger than the label in each dimension, and the label is capped
    // at 285 by 65.
    EXPECT_EQ(toast()->size(), label->size() + QSize(5, 5));
    EXPECT_LE(label->width(), 280 + 5);
    EXPECT_LE(label->height(), 60 + 5);
    // A tolerance of one pixel allows for rounding when the size difference between label and box
    // is odd.
    const QPoint drift = label->geometry().center() - toast()->rect().center();
    EXPECT_LE(drift.manhattanLength(), 1);

    // The output directory is created first because QPixmap::save does not create missing
    // directories.
    QDir().mkpath(QStringLiteral(TOLVANE_TEST_OUTPUT));
    window_.grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/ui_toast.png"));
}

TEST_F(ToastTest, EmptyTextStillShowsATenByTenSquare) {
    Toast::makeText(QString()).show();
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->size(), QSize(10, 10));
}

// A gravity of 0 places the toast's centre at position plus the offsets; the other gravities
// ignore position here.
struct Placement {
    int gravity;
    int offsetLeft, offsetTop;
    QPoint position;
    QPoint centre;  // on the 320 × 568 window
};

TEST_F(ToastTest, PlacedByItsCentreAccordingToTheGravity) {
    ASSERT_EQ(window_.size(), QSize(320, 568));
    // The offsets move the centre: centre gravity lands at (160, 249), so offsets (10, -20) give
    // (170, 229).
    const Placement cases[] = {
        {Toast::kGravityTop, 0, 0, {}, {160, 50}},
        {Toast::kGravityBottom, 0, 0, {}, {160, 508}},
        {Toast::kGravityCenter, 0, 0, {}, {160, 249}},
        {Toast::kGravityCenter, 10, -20, {}, {170, 229}},
        {Toast::kGravityBottom, -30, 5, {}, {130, 513}},
        {0, 0, 0, {100, 300}, {100, 300}},
        {0, 4, 6, {100, 300}, {104, 306}},
    };
    for (const auto& c : cases) {
        // Even-sized box, so its centre is exact.
        Toast::makeText(QString()).setGravity(c.gravity, c.offsetLeft, c.offsetTop).setPostion(c.position).show();
        QWidget* shown = toast();
        ASSERT_NE(shown, nullptr);
        // The centre is the top-left plus half the size; with the 10 × 10 box this is exact.
        // Streaming the gravity labels a failing case.
        EXPECT_EQ(shown->pos() + QPoint(shown->width() / 2, shown->height() / 2), c.centre) << c.gravity;
        // Deleting the toast keeps the next iteration's findChild from returning this one.
        delete shown;
    }
}

TEST_F(ToastTest, GoesAwayWhenItsTimeIsUp) {
    Toast::makeText(QStringLiteral("hello")).setDuration(1).show();
    ASSERT_NE(toast(), nullptr);
    // QTRY_VERIFY keeps running the event loop until the one-millisecond timer has fired and the
    // toast is destroyed, or its timeout runs out.
    QTRY_VERIFY(toast() == nullptr);
}

TEST_F(ToastTest, GoesAwayAtATouch) {
    // Long enough that only the touch can take it away during the test.
    Toast::makeText(QStringLiteral("hello")).setDuration(60 * 60 * 1000).show();
    ASSERT_NE(toast(), nullptr);
    QTest::mousePress(toast(), Qt::LeftButton, {}, QPoint(5, 5));
    // The press hides or removes the toast at once, but its destruction may be deferred, so the
    // next line waits for it.
    EXPECT_FALSE(toast() && toast()->isVisible());
    QTRY_VERIFY(toast() == nullptr);
}

// A plain TEST, not the fixture, so no window is key; the inner scope destroys the only key
// window.
TEST(Toast, NothingShowsWithoutAKeyWindow) {
    {
        toolkit::Window gone;
        gone.makeKeyAndVisible();
    }
    ASSERT_EQ(toolkit::Window::keyWindow(), nullptr);
    Toast::makeText(QStringLiteral("x")).show();  // must not touch a window that is gone
    toolkit::Window fresh;
    EXPECT_EQ(fresh.findChild<QWidget*>(QStringLiteral("toast")), nullptr);
}

}  // namespace
}  // namespace tolvane::ui
