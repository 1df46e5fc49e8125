#include "recording/PopMenuOverlay.h"

#include <QMouseEvent>

#include "recording/PopMenuView.h"

namespace tolvane::recording {

PopMenuOverlay::PopMenuOverlay(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    if (host) setGeometry(host->rect());
}

// Taken, so that a tap beside the menu does not reach the controls below it.
void PopMenuOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PopMenuOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (childAt(event->position().toPoint())) return;  // ended on the menu
    for (auto* menu : findChildren<PopMenuView*>(Qt::FindDirectChildrenOnly)) menu->dismissMenu(true);
}

}  // namespace tolvane::recording
