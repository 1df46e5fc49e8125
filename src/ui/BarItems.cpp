/*
 * Builds navigation-bar buttons whose click runs a given callback, and a title label placed into a
 * NavigationItem. The back buttons and the titled right button all end in titledButton, so they
 * share font, colour and sizing; the image button instead has a fixed size and a background image.
 */
#include "ui/BarItems.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "toolkit/Images.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::ui {

namespace {

// The button is the connection's context object, so the connection ends when the button is
// destroyed; an empty callback makes the click do nothing.
void connectAction(toolkit::Button* button, std::function<void()> action) {
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
}

toolkit::Button* titledButton(const QString& title, std::function<void()> action) {
    auto* button = new toolkit::Button;
    button->setText(title);
    button->setFont(toolkit::systemFont(16));
    button->setTitleColor(Qt::white);
    // Room around the title for a comfortable tap.
    const int textWidth = QFontMetrics(button->font()).horizontalAdvance(title);
    // The width is the text plus 8 on each side, but never under 44: a 20-pixel title gives 44, a
    // 50-pixel one gives 66. The height is always 30.
    button->resize(std::max(44, textWidth + 16), 30);
    connectAction(button, std::move(action));
    return button;
}

}  // namespace

toolkit::Button* backButtonWithTarget(std::function<void()> action) {
    // The default title goes through the BarItems translation context, so a loaded translation can
    // replace it.
    return backButtonWithTitle(QCoreApplication::translate("tolvane::ui::BarItems", "返回"), std::move(action));
}

toolkit::Button* backButtonWithTitle(const QString& title, std::function<void()> action) {
    return titledButton(title, std::move(action));
}

toolkit::Button* backBarButtonItemWithTarget(std::function<void()> action) {
    return backButtonWithTarget(std::move(action));
}

toolkit::Button* backBarButtonItemWithTitle(const QString& title, std::function<void()> action) {
    return backButtonWithTitle(title, std::move(action));
}

toolkit::Button* rightBarButtonItemWithTitle(const QString& title, std::function<void()> action) {
    return titledButton(title, std::move(action));
}

toolkit::Button* rightBarButtonItemWithImage(const QString& image, std::function<void()> action) {
    auto* button = new toolkit::Button;
    button->resize(70, 30);
    button->setBackgroundImage(toolkit::imageNamed(image));
    connectAction(button, std::move(action));
    return button;
}

void setTitle(toolkit::NavigationItem& item, const QString& title) {
    auto* label = new QLabel(title);
    label->setFont(toolkit::systemFont(20, true));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    ViewHelpers::setTextColor(label, toolkit::rgb(0xFFFFFF));
    label->adjustSize();
    // The item owns its title view; the label it had before goes.
    QWidget* previous = item.titleView();
    item.setTitleView(label);
    // The old label is deleted only after the item has switched, so the observer, told inside
    // setTitleView, already sees the new label; when there was no title view, previous is null and
    // the delete does nothing.
    delete previous;
}

}  // namespace tolvane::ui
