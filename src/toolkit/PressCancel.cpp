/*
 * Ends a press without a click by sending the widget a left-button release far outside it, with no
 * button still held.
 */
#include "toolkit/PressCancel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace tolvane::toolkit {

void cancelPress(QWidget* receiver) {
    if (!receiver) return;
    const QPointF away(-100000, -100000);
    QMouseEvent release(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &release);
}

}  // namespace tolvane::toolkit
