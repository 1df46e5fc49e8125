/*
 * Builds the side menu's panel from kEntries: four entry buttons on a grid of three columns, each
 * click reported to the delegate as its Entry, over a painted dimmed backdrop. The menu is itself
 * a button, so a press outside the entry buttons becomes the menu's own clicked() for the owner.
 */
#include "app/SideMenu.h"

#include <QPainter>

#include "app/SideMenuButton.h"
#include "toolkit/Display.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/Style.h"

namespace tolvane::app {

namespace {

struct EntryLook {
    const char* title;
    const char* image;
};
// Indexed by Entry's value: entry i becomes Entry(i) in the constructor, so this order must follow
// the enum's.
constexpr EntryLook kEntries[SideMenu::kEntryCount] = {
    {QT_TRANSLATE_NOOP("tolvane::app::SideMenu", "我的目标"), "mubiao.png"},
    {QT_TRANSLATE_NOOP("tolvane::app::SideMenu", "设置"), "shezhi.png"},
    {QT_TRANSLATE_NOOP("tolvane::app::SideMenu", "关于我们"), "about.png"},
    {QT_TRANSLATE_NOOP("tolvane::app::SideMenu", "意见反馈"), "fankui.png"},
};

}  // namespace

SideMenu::SideMenu(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(320, toolkit::Display::size().height());
    // Escape is a tap on the dimmed area.
    toolkit::KeyCommands::of(this).add(Qt::Key_Escape, [this] { click(); });
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        auto* button = new SideMenuButton(this);
        const int at = static_cast<int>(i);
        // Columns 106 points wide and rows 80 tall: entry 0 sits at (0,0), entry 2 at (212,0), and
        // entry 3 wraps to (0,80).
        button->setGeometry(106 * (at % 3), 80 * (at / 3), 106, 80);
        button->setMenuTitle(tr(kEntries[i].title));
        button->setMenuImageName(QString::fromUtf8(kEntries[i].image));
        // Captured by value, so each button's lambda reports its own entry and not the loop's
        // last.
        const auto chosen = static_cast<Entry>(i);
        connect(button, &QAbstractButton::clicked, this, [this, chosen] {
            if (delegate_) delegate_->sideMenuDidChoose(chosen);
        });
        entries_[i] = button;
    }
}

void SideMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The screen behind shows dimmed below the panel.
    painter.fillRect(rect(), toolkit::rgb(0x484850, 0.3));
    // Painted after the dim, so the top 180 points read as an opaque panel over it.
    painter.fillRect(QRect(0, 0, 320, 180), toolkit::rgb(0xFAFAFA));
    const QColor rule = toolkit::rgb(0xD7E1EA);
    painter.fillRect(QRectF(0, 90, 320, 0.5), rule);
    // Column rules at a third and two thirds of the width; at 320 wide they fall near 106.7 and
    // 213.3, beside the buttons' 106-point edges.
    painter.fillRect(QRectF(width() / 3.0, 0, 0.5, 180), rule);
    painter.fillRect(QRectF(width() * 2 / 3.0, 0, 0.5, 180), rule);
}

}  // namespace tolvane::app
