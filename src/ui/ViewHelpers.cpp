/*
 * Holds helpers for screens built by hand. They colour widgets through their palettes, fit label
 * text, build a title bar with its background and a back button, make parentless buttons, views,
 * image views and labels for callers to place, and save images to the documents folder. The
 * factory functions set a frame, font, colour and action in one call. Widgets made without a
 * parent show only after the caller parents and shows them, as addNavBackground and
 * addBackButtonWithTarget do.
 */
#include "ui/ViewHelpers.h"

#include <QDir>
#include <QPainter>

#include "platform/Folders.h"
#include "toolkit/Display.h"
#include "toolkit/Images.h"
#include "toolkit/Style.h"
#include "ui/ColorHex.h"

namespace tolvane::ui::ViewHelpers {

namespace {
// Everything starts below the status bar.
constexpr int kTop = toolkit::Display::kStatusBarHeight;
// Content in addNavBackground starts below both the status bar and this bar.
constexpr int kBarHeight = toolkit::Display::kNavigationBarHeight;
}  // namespace

// Forwards to the shared hex converter, passing the alpha unchanged.
QColor colorWithHexValue(std::uint32_t value, double alpha) { return colorFromRGB(value, alpha); }

void setBackgroundColor(QWidget* widget, const QColor& color) {
    // Without auto-fill the Window colour set below would not be painted.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    // WindowText covers labels and Text covers editable fields. Base is made clear so an editable
    // field shows its parent's colour behind it.
    palette.setColor(QPalette::Base, Qt::transparent);
    widget->setPalette(palette);
}

void setElidedText(QLabel* label, const QString& text) {
    label->setWordWrap(false);
    // Elided to the label's current width, so the label must already have its final size.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, label->width());
    label->setText(shown);
    // The tooltip holds the full text only when the text was cut. The accessible name always gets
    // the full text.
    label->setToolTip(shown == text ? QString() : text);
    label->setAccessibleName(text);
}

void widenToText(QLabel* label) {
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    // Only ever widens; a label that already fits is left alone.
    if (needed <= label->width()) return;
    QRect frame = label->geometry();
    // Grows evenly on both sides to keep the centre. At x 100, width 80 and 120 needed, it moves
    // to x 80 with width 120.
    frame.moveLeft(frame.left() - (needed - frame.width()) / 2);
    frame.setWidth(needed);
    label->setGeometry(frame);
}

QLabel* label(QWidget* parent, const QRect& frame, const QColor& color, const QFont& font, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setAlignment(alignment);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

QLabel* addNavBackground(QWidget* view, const QString& title) {
    auto* content = new QWidget(view);
    content->setGeometry(0, kTop + kBarHeight, 320, toolkit::Display::isTall() ? 548 : 460);
    setBackgroundColor(content, Qt::white);
    // Lowered beneath its siblings so the rest of the screen draws over it.
    content->lower();
    content->show();

    auto* bar = addImageView(QRect(0, kTop, 320, kBarHeight), QStringLiteral("nav_Bg.png"));
    bar->setParent(view);
    // A widget moved to a new parent is hidden until shown again, hence each show() here.
    bar->show();

    // Covers the same rectangle as the bar image, so the title is centred on the bar.
    auto* label = addLabel(QRect(0, kTop, 320, kBarHeight), title, Qt::white, toolkit::systemFont(20, true));
    label->setAlignment(Qt::AlignCenter);
    label->setParent(view);
    label->show();
    // The title label is returned so the caller can change its text later.
    return label;
}

toolkit::Button* addBackButtonWithTarget(toolkit::ViewController* target, std::function<void()> action) {
    toolkit::Button* button = backButtonWith(QStringLiteral("cart_Close.png"), QStringLiteral("cart_Close_Select.png"));
    button->setGeometry(0, kTop, 52, 44);
    button->setTitleColor(Qt::white);
    // A null action is allowed; the click then does nothing.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    button->setParent(target->view());
    button->show();
    return button;
}

toolkit::Button* backButtonWith(const QString& normal, const QString& highlight) {
    auto* button = new toolkit::Button;
    button->resize(35, 29);
    const QPixmap up = toolkit::imageNamed(normal), down = toolkit::imageNamed(highlight);
    button->setImage(up);
    // Each image is loaded once and captured, so pressing and releasing only swap the two pixmaps.
    QObject::connect(button, &QAbstractButton::pressed, button, [button, down] { button->setImage(down); });
    QObject::connect(button, &QAbstractButton::released, button, [button, up] { button->setImage(up); });
    return button;
}

toolkit::Button* addButton(const QRect& frame, const QString& title, const QString& backGround, int tag,
                           std::function<void()> action, const QFont& font, const QColor& textColor) {
    auto* button = new toolkit::Button;
    button->setGeometry(frame);
    button->setText(title);
    // With an empty name, no background image is set.
    if (!backGround.isEmpty()) button->setBackgroundImage(toolkit::imageNamed(backGround));
    button->setTag(tag);
    button->setFont(font);
    button->setTitleColor(textColor);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

QWidget* addBackView(const QRect& frame, const QColor& backColor) {
    auto* view = new QWidget;
    view->setGeometry(frame);
    setBackgroundColor(view, backColor);
    return view;
}

QLabel* addImageView(const QRect& frame, const QString& image) {
    auto* view = new QLabel;
    view->setGeometry(frame);
    // The image is stretched to the frame without keeping its aspect ratio.
    view->setScaledContents(true);
    view->setPixmap(toolkit::imageNamed(image));
    return view;
}

QLabel* addLabel(const QRect& frame, const QString& title, const QColor& textColor, const QFont& font) {
    auto* label = new QLabel(title);
    label->setGeometry(frame);
    // Wrapped and without a background fill, so the parent's background shows behind the text.
    label->setWordWrap(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    setTextColor(label, textColor);
    return label;
}

QImage scaledImage(const QImage& image, const QSize& size) {
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    // Cleared to transparent first, so transparent parts of the source stay transparent after the
    // stretch.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(), size), image);
    return scaled;
}

bool saveImage(const QImage& image, const QString& name) {
    // Returns false if the documents folder cannot be made. Otherwise it returns whether the JPEG,
    // at quality 100, was written under the given name.
    if (!platform::Folders::ensure(platform::Folders::documents())) return false;
    return image.save(QDir(documentFolderPath()).filePath(name), "JPEG", 100);
}

// Converts the platform path to a QString for QDir.
QString documentFolderPath() { return QString::fromStdString(platform::Folders::documents().string()); }

}  // namespace tolvane::ui::ViewHelpers
