/*
 * Checks BusyHUD's static show and hide helpers on a plain widget: a HUD covers its parent and
 * follows its resizes, its panel is the indicator with a margin on each side, centred in the view,
 * and hiding reports how many HUDs it newly hid.
 */
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/BusyHUD.h"

namespace tolvane::ui {
namespace {

TEST(BusyHUD, CoversTheViewWithACentredPanel) {
    QWidget view;
    view.resize(320, 504);
    view.show();
    BusyHUD* hud = BusyHUD::showHUDAddedTo(&view, true);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->parentWidget(), &view);
    EXPECT_EQ(hud->geometry(), view.rect());
    EXPECT_TRUE(hud->isVisible());
    // For example, the panel's side is the indicator size plus the margin on both sides.
    const int side = BusyHUD::kIndicatorSize + 2 * BusyHUD::kMargin;
    EXPECT_EQ(hud->panelRect().size(), QSize(side, side));
    // One point of slack allows for rounding when the panel is centred.
    EXPECT_LE((hud->panelRect().center() - view.rect().center()).manhattanLength(), 1);

    // After the parent shrinks, the HUD must still cover all of it.
    view.resize(320, 400);
    EXPECT_EQ(hud->geometry(), view.rect());

    QDir().mkpath(QStringLiteral(TOLVANE_TEST_OUTPUT));
    view.grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/ui_busy_hud.png"));
    BusyHUD::hideAllHUDsForView(&view, false);
}

TEST(BusyHUD, HideAllCountsAndRemovesEveryIndicator) {
    QWidget view;
    view.resize(200, 200);
    view.show();
    EXPECT_EQ(BusyHUD::hideAllHUDsForView(&view, false), 0);

    BusyHUD::showHUDAddedTo(&view, false);
    BusyHUD::showHUDAddedTo(&view, true);
    EXPECT_EQ(view.findChildren<BusyHUD*>().size(), 2);

    // An animated hide counts both HUDs at once, while they leave the widget tree later;
    // QTRY_VERIFY waits for that.
    EXPECT_EQ(BusyHUD::hideAllHUDsForView(&view, true), 2);
    // Those already on their way out are not counted again.
    EXPECT_EQ(BusyHUD::hideAllHUDsForView(&view, true), 0);
    QTRY_VERIFY(view.findChildren<BusyHUD*>().isEmpty());
}

}  // namespace
}  // namespace tolvane::ui
