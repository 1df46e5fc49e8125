#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "toolkit/Button.h"
#include "toolkit/ViewController.h"

// How the screens build their header, buttons, labels and images, in one place.
namespace tolvane::ui::ViewHelpers {

// 0xRRGGBB with the given alpha.
QColor colorWithHexValue(std::uint32_t value, double alpha);

// Fills the widget's background with one colour.
void setBackgroundColor(QWidget* widget, const QColor& color);
// The colour of a label's, field's or text view's text, on a clear background.
void setTextColor(QWidget* widget, const QColor& color);
// Shows the text on one line of the label's frame, cut at the end with "…"
// when it does not fit, so the start shows and nothing spills over its
// neighbours; the whole text stays the label's tool tip and accessible name.
void setElidedText(QLabel* label, const QString& text);
// Widens a one-line label about its centre until its text fits; a label whose
// text fits keeps its frame. For titles that another language makes longer.
void widenToText(QLabel* label);
// A one-line label placed in its parent: every screen's fixed labels start here.
QLabel* label(QWidget* parent, const QRect& frame, const QColor& color, const QFont& font,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The 320 × 44 bar ("nav_Bg.png") below the status bar with the title in white
// bold 20 points, and a white content view behind everything below it. Answers
// the title label.
QLabel* addNavBackground(QWidget* view, const QString& title);

// A 52 × 44 close button at the left of the target's view, below the status bar.
toolkit::Button* addBackButtonWithTarget(toolkit::ViewController* target, std::function<void()> action);

// A plain 35 × 29 button showing `normal`, and `highlight` while pressed.
toolkit::Button* backButtonWith(const QString& normal, const QString& highlight);

// A custom button; `action` runs on touch-up-inside. An empty background names no image.
toolkit::Button* addButton(const QRect& frame, const QString& title, const QString& backGround, int tag,
                           std::function<void()> action, const QFont& font, const QColor& textColor);

QWidget* addBackView(const QRect& frame, const QColor& backColor);
// An image view: the named image stretched over the frame.
QLabel* addImageView(const QRect& frame, const QString& image);
// A label with as many lines as its text needs, on a clear background.
QLabel* addLabel(const QRect& frame, const QString& title, const QColor& textColor, const QFont& font);

// The image redrawn at the given size.
QImage scaledImage(const QImage& image, const QSize& size);
// Writes the image as JPEG at full quality into the documents folder.
bool saveImage(const QImage& image, const QString& name);
QString documentFolderPath();

}  // namespace tolvane::ui::ViewHelpers
