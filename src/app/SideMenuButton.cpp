/*
 * Draws one menu entry as a button whose image and title are child labels. The button itself
 * paints only a faint shade while it is held down.
 */
#include "app/SideMenuButton.h"

#include <QPainter>

#include "toolkit/Images.h"
#include "toolkit/Style.h"

namespace tolvane::app {

SideMenuButton::SideMenuButton(QWidget* parent)
    : QAbstractButton(parent), menuImageView_(new QLabel(this)), menuTitleLabel_(new QLabel(this)) {
    resize(106, 80);
    setFocusPolicy(Qt::NoFocus);
    menuImageView_->setGeometry(35, 25, 35, 35);
    menuImageView_->setScaledContents(true);
    menuTitleLabel_->setGeometry(20, 65, 65, 18);
    menuTitleLabel_->setFont(toolkit::systemFont(14));
    menuTitleLabel_->setAlignment(Qt::AlignCenter);
    menuTitleLabel_->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    // The labels pass mouse events through, so a press anywhere on the entry reaches the button
    // and sets isDown().
    for (QLabel* part : {menuImageView_, menuTitleLabel_}) part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SideMenuButton::setMenuImageName(const QString& name) { menuImageView_->setPixmap(toolkit::imageNamed(name)); }

void SideMenuButton::setMenuTitle(const QString& title) {
    menuTitle_ = title;
    menuTitleLabel_->setText(title);
    // Kept three ways: for menuTitle(), for the visible label, and as the button's own text.
    setText(title);
}

void SideMenuButton::paintEvent(QPaintEvent*) {
    // Unpressed it draws nothing, and the side menu's panel shows through.
    if (!isDown()) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 20));
}

}  // namespace tolvane::app
