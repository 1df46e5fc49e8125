/*
 * Shows a bottom sheet over the key window: the widget itself fills the window as a translucent
 * black backdrop, and sheet_ is the white panel that owners fill through container(). showInWindow
 * slides the panel up; dismissWithClickedButtonIndex emits dismissed, then slides it down and
 * closes. Both hand their animation to a window transition gate.
 */
#include "toolkit/ActionSheet.h"

#include "toolkit/Animation.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/Window.h"

namespace tolvane::toolkit {

namespace {
constexpr int kLineHeight = 22;
}

ActionSheet::ActionSheet(const QString& title)
    : sheet_(new QWidget(this)), lines_(static_cast<int>(title.count('\n'))) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette dim = palette();
    dim.setColor(QPalette::Window, QColor(0, 0, 0, 90));
    setPalette(dim);
    sheet_->setAutoFillBackground(true);
    QPalette white = sheet_->palette();
    white.setColor(QPalette::Window, Qt::white);
    sheet_->setPalette(white);
    KeyCommands::of(this).add(Qt::Key_Escape, [this] { dismissWithClickedButtonIndex(kCancelIndex, true); });
}

// One 22-pixel line per title line with a 44 floor: a title with two line breaks gives 3 * 22 =
// 66, one with none gives 44.
int ActionSheet::sheetHeight() const { return std::max(44, (lines_ + 1) * kLineHeight); }

void ActionSheet::showInWindow() {
    Window* window = Window::keyWindow();
    if (!window) return;
    setParent(window);
    setGeometry(window->rect());
    // Controls placed lower than sheetHeight stretch the panel to reach them.
    const int height = std::max(sheetHeight(), sheet_->childrenRect().bottom() + 1);
    sheet_->setGeometry(0, Animation::enabled() ? window->height() : window->height() - height, window->width(),
                        height);
    show();
    raise();
    window->transitionGate().moves(Animation::animate(sheet_, "pos", QPoint(0, window->height() - height), 0.3));
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
    Q_EMIT dismissed(index);
    TransitionGate* gate = TransitionGate::of(this);
    // Closing deletes the sheet (WA_DeleteOnClose); without animation the close runs at once,
    // inside this call.
    QAbstractAnimation* slide =
        Animation::animate(sheet_, "pos", QPoint(0, height()), animated ? 0.3 : 0, [this] { close(); });
    if (gate) gate->moves(slide);
}

}  // namespace tolvane::toolkit
