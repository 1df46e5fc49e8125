/*
 * Loads every image the screens name through toolkit::imageNamed and checks its size in points and
 * a device pixel ratio of 2; a second test paints all of them onto one sheet, on a white half and
 * a dark half, and saves it for inspection.
 */
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include "support/TestHome.h"
#include "toolkit/Images.h"

namespace tolvane::ui {
namespace {

// An image name with its expected size in points.
struct Named {
    const char* name;
    QSize points;
};

// Every image the screens name, at its size in points.
const Named kImages[] = {
    {"logo", {26, 26}},
    {"nav_accImage", {10, 6}},
    {"ic_title_add.png", {32, 32}},
    {"addEvent.png", {18, 20}},
    {"celllogo", {20, 20}},
    {"mubiao.png", {35, 35}},
    {"shezhi.png", {35, 35}},
    {"about.png", {35, 35}},
    {"fankui.png", {35, 35}},
    {"nav_Bg.png", {320, 44}},
    {"refreshArrow.png", {30, 55}},
    {"back_button.png", {60, 40}},
    {"cart_Close.png", {52, 44}},
    {"cart_Close_Select.png", {52, 44}},
    {"cancel", {29, 29}},
    {"confirm", {29, 29}},
    {"time.png", {25, 25}},
    {"img_36.png", {16, 16}},
    {"attdentee.png", {16, 16}},
    {"icon.png", {50, 50}},
};

// deviceIndependentSize is the pixel size divided by the ratio, so a 52×44-point image is 104×88
// pixels at ratio 2.
TEST(Images, EveryNamedImageLoadsAtItsSizeInPointsAndTwiceTheDensity) {
    testsupport::TestHome home;
    for (const auto& image : kImages) {
        const QPixmap pixmap = toolkit::imageNamed(QString::fromLatin1(image.name));
        ASSERT_FALSE(pixmap.isNull()) << image.name;
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), image.points) << image.name;
        EXPECT_EQ(pixmap.devicePixelRatio(), 2.0) << image.name;
    }
}

TEST(Images, Sheet) {
    testsupport::TestHome home;
    // Light images are drawn for the dark bar, dark ones for white pages: show each on both.
    auto shown = [](const Named& image) { return image.points.width() > 150 ? QSize(150, 21) : image.points; };
    // An 8-point top margin plus each shown height and a 6-point gap, the same steps the drawing
    // loop takes.
    int height = 8;
    for (const auto& image : kImages) height += shown(image).height() + 6;
    // Twice the size in pixels with ratio 2, so the painter works in points.
    QImage sheet(QSize(360, height) * 2, QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    // The right half is dark, the left stays white.
    painter.fillRect(QRect(180, 0, 180, height), QColor(0x48, 0x48, 0x50));
    QFont caption = painter.font();
    caption.setPixelSize(9);
    painter.setFont(caption);
    int y = 8;
    for (const auto& image : kImages) {
        const QPixmap pixmap = toolkit::imageNamed(QString::fromLatin1(image.name));
        const QSize size = shown(image);
        // The same pixmap at x 8 on white and at x 188 on dark.
        painter.drawPixmap(QRect(QPoint(8, y), size), pixmap);
        painter.drawPixmap(QRect(QPoint(188, y), size), pixmap);
        painter.setPen(Qt::gray);
        // The name is right-aligned between the left image and the dark half.
        painter.drawText(QRect(70, y, 108, size.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromLatin1(image.name));
        y += size.height() + 6;
    }
    painter.end();
    QDir().mkpath(QStringLiteral(TOLVANE_TEST_OUTPUT));
    EXPECT_TRUE(sheet.save(QStringLiteral(TOLVANE_TEST_OUTPUT "/ui_images_sheet.png")));
}

}  // namespace
}  // namespace tolvane::ui
