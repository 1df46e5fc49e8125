/*
 * Draws a centred rounded box over a translucent backdrop covering the key window, and turns
 * clicks and key presses into button indices. boxRect, buttonRect and paintEvent recompute the
 * layout on each call from the title, the wrapped message height and the button count, so hit
 * testing in mouseReleaseEvent matches what was painted. Mouse and key routes both go through
 * clickButton, which hides the alert, emits clicked, calls the delegate and then closes it.
 */
#include "toolkit/Alert.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "toolkit/KeyCommands.h"
#include "toolkit/Style.h"
#include "toolkit/Window.h"

namespace tolvane::toolkit {

namespace {
constexpr int kBoxWidth = 270;
constexpr int kButtonHeight = 44;
constexpr int kPadding = 16;
}  // namespace

Alert::Alert(const QString& title, const QString& message, Delegate delegate, const QString& cancelButton,
             const QStringList& otherButtons)
    : title_(title), message_(message), delegate_(std::move(delegate)) {
    buttons_ << cancelButton << otherButtons;
    // Empty titles are dropped, so with no cancel title the first other button takes index 0 and
    // is what Escape triggers.
    buttons_.removeAll(QString());
    setAttribute(Qt::WA_DeleteOnClose);
}

void Alert::show() {
    Window* window = Window::keyWindow();
    if (!window) return;
    setParent(window);
    setGeometry(window->rect());
    // Escape is the cancel button; Return too when it is the only one.
    KeyCommands& keys = KeyCommands::of(this);
    keys.add(Qt::Key_Escape, [this] { clickButton(0); });
    if (buttons_.size() == 1) keys.add(Qt::Key_Return, [this] { clickButton(0); });
    QWidget::show();
    raise();
}

void Alert::clickButton(int index) {
    // With no buttons at all, Escape lands here and nothing happens.
    if (index < 0 || index >= buttons_.size()) return;
    hide();
    Q_EMIT clicked(index);
    if (delegate_) delegate_(*this, index);
    // The close deletes the alert (WA_DeleteOnClose), after the delegate has run.
    close();
}

int Alert::messageHeight() const {
    if (message_.isEmpty()) return 0;
    const QFontMetrics metrics(systemFont(14));
    // Wrapped to the box's inner width, 270 - 2 * 16 = 238.
    return metrics.boundingRect(QRect(0, 0, kBoxWidth - 2 * kPadding, 1000), Qt::TextWordWrap, message_).height();
}

QRect Alert::boxRect() const {
    const int titleHeight = title_.isEmpty() ? 0 : 24;
    const int rows = buttons_.size() <= 2 ? 1 : buttons_.size();
    // For example a title, a 40-pixel message and two buttons give 16 + 24 + 6 + 40 + 16 + 44 =
    // 146.
    const int height = kPadding + titleHeight + 6 + messageHeight() + kPadding + rows * kButtonHeight;
    QRect box(0, 0, kBoxWidth, height);
    box.moveCenter(rect().center());
    return box;
}

QRect Alert::buttonRect(int index) const {
    const QRect box = boxRect();
    const int rows = buttons_.size() <= 2 ? 1 : buttons_.size();
    const int top = box.bottom() + 1 - rows * kButtonHeight;
    if (buttons_.size() <= 2) {
        // Up to two buttons share one row; two are 135 wide each, with index 0 on the left.
        const int width = box.width() / std::max<int>(1, static_cast<int>(buttons_.size()));
        return QRect(box.left() + index * width, top, width, kButtonHeight);
    }
    // Cancel goes last when the buttons stack.
    const int row = index == 0 ? rows - 1 : index - 1;
    return QRect(box.left(), top + row * kButtonHeight, box.width(), kButtonHeight);
}

void Alert::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 100));
    const QRect box = boxRect();
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, QColor(248, 248, 248));
    int y = box.top() + kPadding;
    painter.setPen(Qt::black);
    if (!title_.isEmpty()) {
        painter.setFont(systemFont(17, true));
        painter.drawText(QRect(box.left() + kPadding, y, box.width() - 2 * kPadding, 24), Qt::AlignCenter, title_);
        y += 30;
    }
    painter.setFont(systemFont(14));
    painter.drawText(QRect(box.left() + kPadding, y, box.width() - 2 * kPadding, messageHeight()),
                     Qt::AlignHCenter | Qt::TextWordWrap, message_);
    painter.setPen(rgb(0xC8C7CC));
    for (int i = 0; i < buttons_.size(); ++i) {
        const QRect button = buttonRect(static_cast<int>(i));
        painter.setPen(rgb(0xC8C7CC));
        painter.drawLine(button.topLeft(), button.topRight());
        if (button.left() > box.left()) painter.drawLine(button.topLeft(), button.bottomLeft());
        painter.setPen(rgb(0x007AFF));
        // The cancel title is bold only when there are other buttons.
        painter.setFont(systemFont(17, i == 0 && buttons_.size() > 1));
        painter.drawText(button, Qt::AlignCenter, buttons_[i]);
    }
}

void Alert::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttonRect(static_cast<int>(i)).contains(event->position().toPoint())) {
            clickButton(static_cast<int>(i));
            return;
        }
}

}  // namespace tolvane::toolkit
