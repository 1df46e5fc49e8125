/*
 * Checks the ViewHelpers builders for navigation backgrounds, buttons, labels, image views and
 * saved images, together with the bar-item free functions. The fixture's TestHome supplies the
 * home whose Documents folder receives saved images. Builders that return unparented widgets are
 * owned by the test, through unique_ptr or an explicit delete, and buttons are shown before being
 * clicked because QTest sends mouse events only to visible widgets.
 */
#include <QFile>
#include <QImageReader>
#include <QTest>
#include <gtest/gtest.h>

#include "support/TestHome.h"
#include "toolkit/Display.h"
#include "toolkit/Style.h"
#include "ui/BarItems.h"
#include "ui/ViewHelpers.h"

namespace tolvane::ui {
namespace {

class ViewHelpersTest : public ::testing::Test {
protected:
    // documentFolderPath() resolves to the Documents folder under this home's root.
    testsupport::TestHome home_;
};

TEST_F(ViewHelpersTest, NavBackgroundPutsTheBarTitleAndContentBelowTheStatusBar) {
    struct Case {
        toolkit::Display::Mode mode;
        int contentHeight;
    };
    // The display mode is saved here and restored after the loop so that later tests see the
    // original mode.
    const toolkit::Display::Mode before = toolkit::Display::mode();
    // The content height follows the display mode, 548 for Tall and 460 for Short, even though the
    // view is 568 high in both cases.
    for (const Case& c : {Case{toolkit::Display::Mode::Tall, 548}, Case{toolkit::Display::Mode::Short, 460}}) {
        toolkit::Display::setMode(c.mode);
        QWidget view;
        view.resize(320, 568);
        auto* existing = new QWidget(&view);
        QLabel* title = ViewHelpers::addNavBackground(&view, QStringLiteral("设置"));

        EXPECT_EQ(title->text(), QStringLiteral("设置"));
        // The title sits below a 20-pixel status bar and is 44 high, so it ends at y = 64, where
        // the content view starts.
        EXPECT_EQ(title->geometry(), QRect(0, 20, 320, 44));
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(title->font().pixelSize(), 20);
        EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));

        // Direct children come back in stacking order, bottom first: content, the existing widget,
        // the bar image, then the title.
        const QList<QWidget*> children = view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(children.size(), 4);
        // The content view is behind everything, even what was there before.
        QWidget* content = children.front();
        EXPECT_NE(content, existing);
        EXPECT_EQ(content->geometry(), QRect(0, 64, 320, c.contentHeight));
        auto* bar = qobject_cast<QLabel*>(children.at(2));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->geometry(), QRect(0, 20, 320, 44));
        // The bar is a label showing a loaded image, so a null pixmap means the image failed to
        // load.
        EXPECT_FALSE(bar->pixmap().isNull());
    }
    toolkit::Display::setMode(before);
}

TEST_F(ViewHelpersTest, AddButtonCarriesItsPropertiesAndRunsTheActionOnTap) {
    int taps = 0;
    // The button comes back without a parent, so the test deletes it at the end.
    toolkit::Button* button = ViewHelpers::addButton(
        QRect(5, 6, 70, 30), QStringLiteral("保存"), QStringLiteral("nav_Bg.png"), 1000, [&taps] { ++taps; },
        toolkit::systemFont(14), Qt::red);
    EXPECT_EQ(button->geometry(), QRect(5, 6, 70, 30));
    EXPECT_EQ(button->text(), QStringLiteral("保存"));
    EXPECT_EQ(button->tag(), 1000);
    EXPECT_EQ(button->font().pixelSize(), 14);
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    delete button;
}

TEST_F(ViewHelpersTest, BackButtonSitsAtTheLeftBelowTheStatusBar) {
    toolkit::ViewController target;
    int taps = 0;
    toolkit::Button* button = ViewHelpers::addBackButtonWithTarget(&target, [&taps] { ++taps; });
    EXPECT_EQ(button->parentWidget(), target.view());
    // The back button is parented to the target's view, at the left edge, 52 × 44, just below the
    // status bar.
    EXPECT_EQ(button->geometry(), QRect(0, 20, 52, 44));
    target.view()->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    std::unique_ptr<toolkit::Button> plain(
        ViewHelpers::backButtonWith(QStringLiteral("cancel"), QStringLiteral("confirm")));
    // Whichever two names are passed, the button is 35 × 29.
    EXPECT_EQ(plain->size(), QSize(35, 29));
}

TEST_F(ViewHelpersTest, ViewsLabelsAndImages) {
    std::unique_ptr<QWidget> back(ViewHelpers::addBackView(QRect(0, 0, 10, 10), QColor(0x48, 0x48, 0x50)));
    EXPECT_EQ(back->palette().color(QPalette::Window), QColor(0x48, 0x48, 0x50));
    // Without autoFillBackground the palette's Window colour would not be painted.
    EXPECT_TRUE(back->autoFillBackground());

    std::unique_ptr<QLabel> label(
        ViewHelpers::addLabel(QRect(1, 2, 100, 40), QStringLiteral("一行\n两行"), Qt::blue, toolkit::systemFont(12)));
    EXPECT_EQ(label->geometry(), QRect(1, 2, 100, 40));
    // Word wrap is on, so the text can break across lines within the 100-pixel width.
    EXPECT_TRUE(label->wordWrap());
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));

    std::unique_ptr<QLabel> image(ViewHelpers::addImageView(QRect(0, 0, 25, 25), QStringLiteral("time.png")));
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_TRUE(image->hasScaledContents());

    QImage source(40, 20, QImage::Format_RGB32);
    source.fill(Qt::green);
    // The image is stretched to exactly the requested size, ignoring its aspect ratio: 40 × 20
    // becomes 10 × 30, still all green.
    const QImage scaled = ViewHelpers::scaledImage(source, QSize(10, 30));
    EXPECT_EQ(scaled.size(), QSize(10, 30));
    EXPECT_EQ(scaled.pixelColor(5, 15), QColor(Qt::green));
}

TEST_F(ViewHelpersTest, SavedImagesAreJpegsInTheDocumentsFolder) {
    EXPECT_EQ(ViewHelpers::documentFolderPath(), QString::fromStdString((home_.root() / "Documents").string()));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(QColor(0xF1, 0x00, 0x1A));
    ASSERT_TRUE(ViewHelpers::saveImage(picture, QStringLiteral("shot.jpg")));
    const QString path = ViewHelpers::documentFolderPath() + QStringLiteral("/shot.jpg");
    QImageReader reader(path);
    // QImageReader reports the written file as JPEG at the picture's size.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(30, 20));
}

TEST_F(ViewHelpersTest, BarItems) {
    int taps = 0;
    // The back item has the default back title and a 16-pixel font, and runs the given action on a
    // click.
    std::unique_ptr<toolkit::Button> back(backBarButtonItemWithTarget([&taps] { ++taps; }));
    EXPECT_EQ(back->text(), QStringLiteral("返回"));
    EXPECT_EQ(back->font().pixelSize(), 16);
    back->show();
    QTest::mouseClick(back.get(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    std::unique_ptr<toolkit::Button> right(rightBarButtonItemWithTitle(QStringLiteral("完成"), {}));
    EXPECT_EQ(right->text(), QStringLiteral("完成"));
    std::unique_ptr<toolkit::Button> pictured(rightBarButtonItemWithImage(QStringLiteral("ic_title_add.png"), {}));
    // An image item is a fixed 70 × 30 button.
    EXPECT_EQ(pictured->size(), QSize(70, 30));

    toolkit::ViewController screen;
    setTitle(screen.navigationItem(), QStringLiteral("我的目标"));
    // Setting a title twice leaves the later text on the navigation item's title view.
    setTitle(screen.navigationItem(), QStringLiteral("设置"));
    auto* title = qobject_cast<QLabel*>(screen.navigationItem().titleView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("设置"));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The title label is at least as wide as its size hint, so its text is not clipped.
    EXPECT_GE(title->width(), title->sizeHint().width());
}

}  // namespace
}  // namespace tolvane::ui
