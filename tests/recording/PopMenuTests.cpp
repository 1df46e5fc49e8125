/*
 * Checks pop-up menu placement, menu items and a menu's behaviour on a 320 by 568 host widget. A
 * table of cases feeds placeMenu directly and compares frame, arrow direction, arrow position and
 * content origin. The PopMenuOnPhone fixture opens real menus through PopMenu's shared menu. It
 * finds rows, buttons and labels by type, samples pixels from grabs of the host, and taps with a
 * Finger. PopMenu keeps one shared menu plus a global tint and animation switch, so the fixture's
 * destructor dismisses the menu, clears the tint, turns animation off and flushes deferred deletes
 * before the next test.
 */
#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "recording/PopMenu.h"
#include "recording/PopMenuItem.h"
#include "recording/PopMenuOverlay.h"
#include "recording/PopMenuView.h"
#include "support/Finger.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/Style.h"

using namespace tolvane::recording;
using tolvane::test_support::Finger;
using tolvane::toolkit::Button;
using tolvane::toolkit::rgb;
using Arrow = PopMenuArrowDirection;

namespace {

// Titles in row order: index i pairs with button tag i and with colour i below.
const QStringList kCategoryTitles = {"高效工作", "尽情娱乐", "休息放松", "强迫工作", "无效工作"};
// Paired by index with kCategoryTitles; pixels are compared with a tolerance of 2 per channel.
const std::uint32_t kCategoryColours[] = {0xFEFE56, 0x06B1EB, 0x91D164, 0xFFBF42, 0xF1001A};
// The category field of the editor's form: right half of the fourth row below the header.
const QRectF kCategoryField(180, 12 + 64 + 44 * 3, 120, 34);

// ---- placement -------------------------------------------------------------

struct PlacementCase {
    const char* name;
    // Size of the menu's content alone, without the arrow strip.
    QSizeF content;
    QRectF source;
    // Expected frame, which includes the 12-point arrow strip on the arrow's side.
    QRectF frame;
    Arrow arrow;
    // Offset of the arrow tip along the frame's edge, measured from its left for Up and Down and
    // from its top for Left and Right.
    double arrowPosition;
    // Where the content sits inside the frame: shifted by 12 only when the arrow strip is at the
    // top or left.
    QPointF contentOrigin;
};

// Same size as the fixture's host, so the table and the live menus share one screen.
const QSizeF kPhone(320, 568);
// With 32-point rows: 10 + 5 * 32 + 4 * 2 + 10 = 188, the content height the category menu gets at
// that row height.
const QSizeF kMenu(104, 188);  // five category rows
const QSizeF kTall(104, 400);  // fits neither above nor below most sources
const QSizeF kHuge(300, 500);  // fits nowhere beside anything

// Frames add 12 on the arrow side (104x188 becomes 104x200, 104x400 becomes 116x400) and stay 5
// points inside the screen. Worked case "up, clamped to the right edge": source centre x is 310,
// so the frame's x of 310 - 52 = 258 is pulled back to 320 - 5 - 104 = 211, and the arrow sits at
// 310 - 211 = 99. Side cases centre on the source: 250 - 200 = 50. "none" centres on screen: (320
// - 300) / 2 = 10, (568 - 500) / 2 = 34.
const PlacementCase kPlacements[] = {
    // Below, 44 points under the source; wins even though there is room above (y0 208 > 200).
    {"up, the category field", kMenu, kCategoryField, {188, 286, 104, 200}, Arrow::Up, 52, {0, 12}},
    {"up, clamped to the left edge", kMenu, {0, 100, 20, 30}, {5, 174, 104, 200}, Arrow::Up, 5, {0, 12}},
    {"up, clamped to the right edge", kMenu, {300, 100, 20, 30}, {211, 174, 104, 200}, Arrow::Up, 99, {0, 12}},
    // 200 < 568 - (324 + 44) fails by equality: the menu goes above.
    {"down, just no room below", kMenu, {100, 290, 120, 34}, {108, 90, 104, 200}, Arrow::Down, 52, {0, 0}},
    {"down, near the bottom", kMenu, {100, 500, 120, 34}, {108, 300, 104, 200}, Arrow::Down, 52, {0, 0}},
    {"down, clamped to the left edge", kMenu, {0, 500, 10, 34}, {5, 300, 104, 200}, Arrow::Down, 0, {0, 0}},
    {"down, clamped to the right edge", kMenu, {310, 500, 10, 34}, {211, 300, 104, 200}, Arrow::Down, 104, {0, 0}},
    {"left, menu to the right", kTall, {10, 150, 60, 200}, {70, 50, 116, 400}, Arrow::Left, 200, {12, 0}},
    {"left, clamped to the top", kTall, {10, 120, 60, 40}, {70, 5, 116, 400}, Arrow::Left, 135, {12, 0}},
    {"left, clamped to the bottom", kTall, {10, 400, 60, 40}, {70, 163, 116, 400}, Arrow::Left, 257, {12, 0}},
    {"right, menu to the left", kTall, {250, 150, 60, 200}, {134, 50, 116, 400}, Arrow::Right, 200, {0, 0}},
    {"right, clamped to the top", kTall, {250, 120, 60, 40}, {134, 5, 116, 400}, Arrow::Right, 135, {0, 0}},
    {"right, clamped to the bottom", kTall, {250, 400, 60, 40}, {134, 163, 116, 400}, Arrow::Right, 257, {0, 0}},
    {"none, centred", kHuge, {100, 30, 120, 34}, {10, 34, 300, 500}, Arrow::None, 0, {0, 0}},
};

TEST(PopMenuPlacement, FiveCasesInOrderWithFivePointMargins) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        // placeMenu is called directly with content size, screen size and source rectangle, so no
        // widget is needed here.
        const PopMenuLayout layout = placeMenu(c.content, kPhone, c.source);
        EXPECT_EQ(layout.frame, c.frame);
        EXPECT_EQ(layout.arrowDirection, c.arrow);
        // arrowPosition is a double, hence the floating-point comparison.
        EXPECT_DOUBLE_EQ(layout.arrowPosition, c.arrowPosition);
        EXPECT_EQ(layout.contentOrigin, c.contentOrigin);
    }
}

// ---- items -----------------------------------------------------------------

TEST(PopMenuItem, EnabledWhileItsTargetLivesAndItHasAnAction) {
    // Held in a unique_ptr so the test can destroy the target halfway through.
    auto target = std::make_unique<QObject>();
    auto item = PopMenuItem::menuItem("高效工作", {}, target.get(), [](PopMenuItem&) {});
    // A live target without an action still gives a disabled item.
    auto silent = PopMenuItem::menuItem("尽情娱乐", {}, target.get(), {});
    EXPECT_TRUE(item->enabled());
    EXPECT_FALSE(silent->enabled());
    // No colour was passed, so the background colour is an invalid QColor.
    EXPECT_FALSE(item->backColor().isValid());
    EXPECT_EQ(item->alignment(), Qt::AlignLeft);
    // Destroying the target turns the already-built item disabled without any call on the item.
    target.reset();
    EXPECT_FALSE(item->enabled());
}

TEST(PopMenuItem, DescriptionNamesClassAddressAndTitle) {
    QObject target;
    auto item = PopMenuItem::menuItem("高效工作", {}, &target, rgb(0xFEFE56), [](PopMenuItem&) {});
    EXPECT_EQ(item->backColor(), rgb(0xFEFE56));
    // The expected text embeds the item's own address via %p, so it changes from run to run.
    EXPECT_EQ(item->description(), QString::asprintf("<PopMenuItem #%p 高效工作>", static_cast<void*>(item.get())));
}

// ---- the menu on a phone-sized view ------------------------------------------

class PopMenuOnPhone : public ::testing::Test {
protected:
    // finger is given &host; host is declared before finger, so it is constructed first.
    PopMenuOnPhone() : finger(&host) {
        host.resize(320, 568);
        // A filled FAFAFA background makes every pixel outside the menu a known colour in grabs.
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, rgb(0xFAFAFA));
        host.setPalette(palette);
        // Shown so that geometry, grabs and taps act on a realised widget.
        host.show();
    }
    ~PopMenuOnPhone() override {
        PopMenu::dismissMenu();
        PopMenu::setTintColor({});
        tolvane::toolkit::Animation::setEnabled(false);
        flushDeletes();
    }

    // Runs pending deleteLater calls now, so tests can check that closed menus and overlays are
    // really gone.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Every category menu opened here appends the item it hands over to chosen; the pointers
    // belong to the menu's items.
    PopMenuView* showCategories(QObject* target) {
        return PopMenu::showCategoryMenu(&host, kCategoryField, target,
                                         [this](PopMenuItem& item) { chosen.push_back(&item); });
    }

    // A dismissed menu can remain a child of host until its deferred delete, so only visible ones
    // count as open.
    std::vector<PopMenuView*> openMenus() const {
        std::vector<PopMenuView*> open;
        for (auto* menu : host.findChildren<PopMenuView*>())
            if (menu->isVisible()) open.push_back(menu);
        return open;
    }

    static std::vector<Button*> buttonsOf(PopMenuView* menu) {
        auto found = menu->findChildren<Button*>();
        std::vector<Button*> buttons(found.begin(), found.end());
        // Sorted by tag, so index i is the button for item i whatever order the children were
        // created in.
        std::sort(buttons.begin(), buttons.end(), [](Button* a, Button* b) { return a->tag() < b->tag(); });
        return buttons;
    }

    // Row widgets of the content, top to bottom.
    static std::vector<QWidget*> rowsOf(PopMenuView* menu) {
        std::vector<QWidget*> rows;
        for (QObject* child : menu->contentView()->children())
            if (auto* row = qobject_cast<QWidget*>(child); row && !qobject_cast<QLabel*>(row)) rows.push_back(row);
        // Sorted by y, so index i is the i-th row on screen.
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return rows;
    }

    // The widget's centre in host coordinates, the space Finger taps in.
    QPoint centreOf(QWidget* widget) const { return widget->mapTo(&host, widget->rect().center()); }

    // Grabs the whole host on each call, so it sees the latest paint.
    QColor pixel(QPoint at) { return host.grab().toImage().pixelColor(at); }

    QWidget host;
    Finger finger;
    std::vector<PopMenuItem*> chosen;
};

void expectColourNear(const QColor& seen, const QColor& expected) {
    // A tolerance of 2 per channel absorbs rounding in painting and colour conversion.
    EXPECT_NEAR(seen.red(), expected.red(), 2);
    EXPECT_NEAR(seen.green(), expected.green(), 2);
    EXPECT_NEAR(seen.blue(), expected.blue(), 2);
}

TEST_F(PopMenuOnPhone, CategoryMenuListsTheFiveCategoriesOnTheirColoursOverPlainGrey) {
    // The field the menu opens from, so that the picture shows what the arrow points at.
    auto* field = new QLabel(QStringLiteral("选择事项类别"), &host);
    // The label sits exactly on kCategoryField, the rectangle the menu is opened from.
    field->setGeometry(kCategoryField.toRect());
    field->setFrameShape(QFrame::Box);
    field->show();
    QObject editor;
    PopMenuView* menu = showCategories(&editor);
    // Exactly one visible menu, and it is the one returned.
    ASSERT_EQ(openMenus(), std::vector<PopMenuView*>{menu});
    EXPECT_EQ(PopMenu::sharedMenu().menuView(), menu);
    EXPECT_TRUE(menu->contentView()->isVisible());

    // Rows sized from the bold 16-point font: widest title plus 40, at least 32 high.
    const QFontMetricsF metrics(tolvane::toolkit::systemFont(16, true));
    double widest = 0, tallest = 0;
    for (const QString& title : kCategoryTitles) {
        widest = std::max(widest, metrics.size(Qt::TextSingleLine, title).width());
        tallest = std::max(tallest, metrics.size(Qt::TextSingleLine, title).height());
    }
    // For example, a widest title of 64 gives rows 104 wide, the kMenu width.
    const int rowWidth = static_cast<int>(std::ceil(widest + 40));
    // Text height plus 10, but never under 32.
    const int rowHeight = std::max(32, static_cast<int>(std::ceil(tallest + 10)));
    // 10 above the first row, 10 below the last, and 2 between each of the five rows.
    EXPECT_EQ(menu->contentView()->size(), QSize(rowWidth, 10 + 5 * rowHeight + 4 * 2 + 10));

    // Placed below the field, as the placement says for this content.
    const PopMenuLayout expected = placeMenu(menu->contentView()->size(), host.size(), kCategoryField);
    EXPECT_EQ(menu->arrowDirection(), Arrow::Up);
    EXPECT_EQ(menu->geometry(), expected.frame.toRect());
    EXPECT_EQ(menu->contentView()->pos(), QPoint(0, 12));
    // The tip is at (240, 286): field centre x is 180 + 60, and field bottom 208 + 34 = 242, plus
    // 44, which is the frame's top.
    EXPECT_EQ(menu->arrowPoint(), QPointF(kCategoryField.center().x(), kCategoryField.bottom() + 44));

    const std::vector<Button*> buttons = buttonsOf(menu);
    const std::vector<QWidget*> rows = rowsOf(menu);
    ASSERT_EQ(buttons.size(), 5u);
    ASSERT_EQ(rows.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kCategoryTitles[i].toStdString());
        EXPECT_EQ(buttons[i]->tag(), i);
        EXPECT_EQ(buttons[i]->parentWidget(), rows[i]);
        // Each button covers its whole row, so a tap anywhere on a row reaches it.
        EXPECT_EQ(buttons[i]->geometry(), rows[i]->rect());
        auto* title = rows[i]->findChild<QLabel*>();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), kCategoryTitles[i]);
        // Title inset 20 from the left, 10 from the right and 5 top and bottom.
        EXPECT_EQ(title->geometry(), QRect(20, 5, rowWidth - 30, rowHeight - 10));
        // Beside the title, the row shows its category colour.
        expectColourNear(pixel(buttons[i]->mapTo(&host, QPoint(6, rowHeight / 2))), rgb(kCategoryColours[i]));
    }
    // Consecutive rows are one row height plus the 2-point gap apart.
    EXPECT_EQ(rows[1]->y() - rows[0]->y(), rowHeight + 2);

    // No tint: the arrow and the body are the same grey, 0.49.
    const QColor grey = QColor::fromRgbF(0.49f, 0.49f, 0.49f);
    const QRect frame = menu->geometry();
    expectColourNear(pixel(frame.topLeft() + QPoint(frame.width() - 20, 18)), grey);    // above the first row
    expectColourNear(pixel(frame.bottomLeft() + QPoint(frame.width() / 2, -4)), grey);  // below the last row
    // y + 9 lies inside the 12-point arrow strip at the top of the frame.
    expectColourNear(pixel(QPoint(static_cast<int>(menu->arrowPoint().x()), frame.y() + 9)), grey);  // the arrow

    // The output folder is created first so the save below has somewhere to write.
    QDir().mkpath(QStringLiteral(TOLVANE_TEST_OUTPUT));
    EXPECT_TRUE(host.grab().save(QStringLiteral(TOLVANE_TEST_OUTPUT "/popup-menu.png")));
}

TEST_F(PopMenuOnPhone, TintColoursTheArrowSideOfTheBody) {
    PopMenu::setTintColor(rgb(0xCC2020));
    QObject editor;
    PopMenuView* menu = showCategories(&editor);
    const QRect frame = menu->geometry();
    // With a tint, the arrow strip takes the tint colour.
    expectColourNear(pixel(QPoint(static_cast<int>(menu->arrowPoint().x()), frame.y() + 9)), rgb(0xCC2020));
    const QColor bottom = pixel(frame.bottomLeft() + QPoint(frame.width() / 2, -2));
    EXPECT_LT(bottom.red() - bottom.blue(), 30);  // the far side fades to grey
}

TEST_F(PopMenuOnPhone, ASecondMenuClosesTheFirstAtOnce) {
    QObject editor;
    tolvane::toolkit::Animation::setEnabled(true);  // the first must go without waiting for an animation
    // QPointer nulls itself when the first view is deleted, so the check below cannot dangle.
    QPointer<PopMenuView> first = showCategories(&editor);
    PopMenuView* second = PopMenu::showMenuInView(
        &host, QRectF(20, 400, 100, 34), {PopMenuItem::menuItem("休息放松", {}, &editor, [](PopMenuItem&) {})});
    EXPECT_EQ(openMenus(), std::vector<PopMenuView*>{second});
    // Only one overlay exists while the second menu is up.
    EXPECT_EQ(host.findChildren<PopMenuOverlay*>().size(), 1);
    EXPECT_EQ(PopMenu::sharedMenu().menuView(), second);
    // The first view is only null after its deferred delete has run.
    flushDeletes();
    EXPECT_TRUE(first.isNull());
}

TEST_F(PopMenuOnPhone, ATapBesideTheMenuClosesItAndChoosesNothing) {
    QObject editor;
    PopMenuView* menu = showCategories(&editor);

    finger.tap(menu->geometry().topLeft() + QPoint(menu->width() - 12, 18));  // on the body, between rows
    // A tap on the menu's own body, off any row, keeps it open.
    EXPECT_EQ(openMenus().size(), 1u);

    // (40, 40) lies well above the menu, whose frame starts at y 286.
    finger.tap(QPoint(40, 40));
    EXPECT_TRUE(openMenus().empty());
    // Closing clears the shared menu's view.
    EXPECT_EQ(PopMenu::sharedMenu().menuView(), nullptr);
    EXPECT_TRUE(chosen.empty());
    flushDeletes();
    // The overlay leaves the host only once deferred deletes run.
    EXPECT_TRUE(host.findChildren<PopMenuOverlay*>().isEmpty());
}

TEST_F(PopMenuOnPhone, TappingARowHandsThatItemToTheActionAndCloses) {
    QObject editor;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Cleared each round so the size check counts only this round's tap.
        chosen.clear();
        PopMenuView* menu = showCategories(&editor);
        // Taken before the tap because the tap closes the menu.
        const PopMenuItem* expected = menu->menuItems()[i].get();
        // Rows are looked up on this round's menu, since each round opens a new one.
        finger.tap(centreOf(rowsOf(menu)[i]));
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0], expected);
        EXPECT_EQ(chosen[0]->title(), kCategoryTitles[i]);
        EXPECT_TRUE(openMenus().empty());
    }
}

TEST_F(PopMenuOnPhone, ARowWhoseTargetIsGoneHasNoButtonAndIgnoresTaps) {
    QObject editor;
    auto departed = std::make_unique<QObject>();
    auto choose = [this](PopMenuItem& item) { chosen.push_back(&item); };
    PopMenuView::Items items = {PopMenuItem::menuItem("高效工作", {}, &editor, rgb(0xFEFE56), choose),
                                PopMenuItem::menuItem("尽情娱乐", {}, departed.get(), rgb(0x06B1EB), choose),
                                PopMenuItem::menuItem("休息放松", {}, &editor, rgb(0x91D164), choose)};
    // The second target is destroyed before the menu is shown.
    departed.reset();
    PopMenuView* menu = PopMenu::showMenuInView(&host, kCategoryField, items);

    std::vector<int> tags;
    for (Button* button : buttonsOf(menu)) tags.push_back(button->tag());
    // Tags keep item indices: no tag 1 means no button was made for the second item, rather than
    // the rows being renumbered.
    EXPECT_EQ(tags, (std::vector<int>{0, 2}));
    QWidget* gone = rowsOf(menu)[1];
    EXPECT_EQ(gone->findChild<Button*>(), nullptr);
    ASSERT_TRUE(gone->findChild<QLabel*>());
    EXPECT_EQ(gone->findChild<QLabel*>()->text(), "尽情娱乐");
    // The title keeps the same 20-point inset as rows that have buttons.
    EXPECT_EQ(gone->findChild<QLabel*>()->x(), 20);

    // A tap on the buttonless row chooses nothing and leaves the menu open.
    finger.tap(centreOf(gone));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(openMenus().size(), 1u);

    // The third row still works, and hands over the third item itself.
    finger.tap(centreOf(rowsOf(menu)[2]));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], items[2].get());
}

}  // namespace
