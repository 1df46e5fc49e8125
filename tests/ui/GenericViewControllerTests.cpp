/*
 * Pushes a GenericViewController onto a navigation stack in a shown window and checks that its
 * title label and back button are installed as the navigation item's title view and left item,
 * with fixed sizes and styling; it saves a screenshot, then clicks Back and expects the stack to
 * pop to its root.
 */
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/TestHome.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Window.h"
#include "ui/GenericViewController.h"

namespace tolvane::ui {
namespace {

TEST(GenericViewController, ShowsItsTitleAndGoesBackWithTheBackButton) {
    testsupport::TestHome home;
    toolkit::Window window;
    auto* navigation = new toolkit::NavigationController(new toolkit::ViewController);
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();

    auto* screen = new GenericViewController;
    screen->titleLabel()->setText(QStringLiteral("统计"));
    navigation->pushViewController(screen, true);
    // Pushed on top of the root, so the stack holds two.
    ASSERT_EQ(navigation->depth(), 2u);

    QLabel* title = screen->titleLabel();
    // The label the test set is the one the navigation bar shows.
    EXPECT_EQ(screen->navigationItem().titleView(), title);
    EXPECT_EQ(title->size(), QSize(150, 30));
    EXPECT_EQ(title->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(title->isVisible());

    toolkit::Button* back = screen->backButton();
    EXPECT_EQ(screen->navigationItem().leftItem(), back);
    EXPECT_EQ(back->size(), QSize(60, 40));
    EXPECT_EQ(back->text(), QStringLiteral("Back"));
    EXPECT_TRUE(back->isVisible());

    QDir().mkpath(QStringLiteral(TOLVANE_TEST_OUTPUT));
    window.grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/ui_generic_screen.png"));

    // Clicking Back must pop the screen at once, leaving only the root.
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(navigation->depth(), 1u);
}

}  // namespace
}  // namespace tolvane::ui
