/*
 * A menu button of a fixed 60 by 44 size that takes no keyboard focus and paints the logo with a
 * small accessory image beside it.
 */
#include "app/LogoButton.h"

#include <QPainter>

#include "toolkit/Images.h"

namespace tolvane::app {

LogoButton::LogoButton(QWidget* parent) : QAbstractButton(parent) {
    resize(60, 44);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("菜单"));
    setAccessibleDescription(tr("打开或关闭侧边菜单"));
}

void LogoButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Dimmed to 60 percent while held down.
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    painter.drawPixmap(QRect(0, 5, 26, 26), toolkit::imageNamed(QStringLiteral("logo")));
    painter.drawPixmap(QRect(34, 19, 10, 6), toolkit::imageNamed(QStringLiteral("nav_accImage")));
}

}  // namespace tolvane::app
