#include "app/SideMenu.h"

#include <QPainter>

#include "app/SideMenuButton.h"
#include "toolkit/Display.h"
#include "toolkit/Style.h"

namespace tolvane::app {

namespace {

struct Entry {
    const char* title;
    const char* image;
};
constexpr Entry kEntries[] = {
    {"我的目标", "mubiao.png"},
    {"设置", "shezhi.png"},
    {"关于我们", "about.png"},
    {"意见反馈", "fankui.png"},
};

}  // namespace

SideMenu::SideMenu(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(320, toolkit::Display::size().height());
    for (int i = 0; i < 4; ++i) {
        auto* entry = new SideMenuButton(this);
        entry->setGeometry(106 * (i % 3), 80 * (i / 3), 106, 80);
        entry->setMenuTitle(QString::fromUtf8(kEntries[i].title));
        entry->setMenuImageName(QString::fromUtf8(kEntries[i].image));
        entry->setTag(i);
        connect(entry, &QAbstractButton::clicked, this, [this, entry] { btnClicked(entry); });
        entries_[static_cast<std::size_t>(i)] = entry;
    }
}

void SideMenu::btnClicked(SideMenuButton* entry) {
    if (delegate_) delegate_->didClickedIndex(entry->tag());
}

void SideMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The screen behind shows dimmed below the panel.
    painter.fillRect(rect(), toolkit::rgb(0x484850, 0.3));
    painter.fillRect(QRect(0, 0, 320, 180), toolkit::rgb(0xFAFAFA));
    const QColor rule = toolkit::rgb(0xD7E1EA);
    painter.fillRect(QRectF(0, 90, 320, 0.5), rule);
    painter.fillRect(QRectF(width() / 3.0, 0, 0.5, 180), rule);
    painter.fillRect(QRectF(width() * 2 / 3.0, 0, 0.5, 180), rule);
}

}  // namespace tolvane::app
