/*
 * Keeps one process-wide menu coordinator and two shared style settings in function-local statics,
 * and the static entry points forward to that one instance. show() closes any open menu without
 * animation before it creates a new PopMenuView. The new menu is tracked through a QPointer, so a
 * menu that deletes itself leaves sideMenu_ null rather than dangling. The category helpers build
 * one coloured item for each kind in model::Category::kMenuOrder.
 */
#include "recording/PopMenu.h"

#include <QWidget>
#include <utility>

#include "model/CategoryNames.h"
#include "model/Slots.h"
#include "toolkit/Style.h"

namespace tolvane::recording {

namespace {

QColor& sharedTint() {
    // Default-constructed, so it stays invalid until set, and PopMenuView paints an invalid tint
    // as grey.
    static QColor tint;
    return tint;
}

std::optional<QFont>& sharedTitleFont() {
    static std::optional<QFont> font;
    return font;
}

}  // namespace

PopMenu& PopMenu::sharedMenu() {
    static PopMenu menu;
    return menu;
}

PopMenuView* PopMenu::showMenuInView(QWidget* view, const QRectF& rect, PopMenuView::Items items) {
    return sharedMenu().show(view, rect, std::move(items));
}

void PopMenu::dismissMenu() { sharedMenu().dismiss(); }

PopMenuView::Items PopMenu::categoryMenuItems(QObject* target, PopMenuItem::Action action) {
    PopMenuView::Items items;
    for (const model::Category::Kind kind : model::Category::kMenuOrder) {
        const model::Category category(kind);
        items.push_back(PopMenuItem::menuItem(toolkit::text(model::categoryNames::shown(category)), QPixmap(), target,
                                              toolkit::rgb(category.color()), action));
    }
    return items;
}

PopMenuView* PopMenu::showCategoryMenu(QWidget* host, const QRectF& from, QObject* target, PopMenuItem::Action action) {
    return showMenuInView(host, from, categoryMenuItems(target, std::move(action)));
}

QColor PopMenu::tintColor() { return sharedTint(); }
void PopMenu::setTintColor(const QColor& color) { sharedTint() = color; }
std::optional<QFont> PopMenu::titleFont() { return sharedTitleFont(); }
void PopMenu::setTitleFont(std::optional<QFont> font) { sharedTitleFont() = std::move(font); }

PopMenuView* PopMenu::show(QWidget* view, const QRectF& rect, PopMenuView::Items items) {
    dismiss();
    // Created without a parent; PopMenuView::showMenuInView reparents it to an overlay over view.
    auto* menu = new PopMenuView;
    sideMenu_ = menu;
    menu->showMenuInView(view, rect, std::move(items));
    return menu;
}

void PopMenu::dismiss() {
    if (sideMenu_) sideMenu_->dismissMenu(false);
    sideMenu_ = nullptr;
}

// A removed menu loses its parent before it is deleted later, so it counts as closed even while
// the pointer is still live.
PopMenuView* PopMenu::menuView() const { return sideMenu_ && sideMenu_->parentWidget() ? sideMenu_.data() : nullptr; }

}  // namespace tolvane::recording
