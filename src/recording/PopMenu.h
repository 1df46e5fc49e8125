#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <optional>

#include "recording/PopMenuItem.h"
#include "recording/PopMenuView.h"

class QWidget;

namespace tolvane::recording {

// The one coordinator of popup menus: at most one menu is open at a time, and
// opening another closes the first at once.
class PopMenu {
public:
    static PopMenu& sharedMenu();

    // Opens a menu in `view` pointing at `rect` (in the view's coordinates).
    static PopMenuView* showMenuInView(QWidget* view, const QRectF& rect, PopMenuView::Items items);
    // Closes the open menu at once.
    static void dismissMenu();

    // The five categories in menu order, each on its colour, choosing through `action`.
    static PopMenuView::Items categoryMenuItems(QObject* target, PopMenuItem::Action action);
    static PopMenuView* showCategoryMenu(QWidget* host, const QRectF& from, QObject* target,
                                         PopMenuItem::Action action);

    // Colour of the body's arrow side; none gives plain grey.
    static QColor tintColor();
    static void setTintColor(const QColor& color);
    // Font of the titles; none gives the bold 16-point system font.
    static std::optional<QFont> titleFont();
    static void setTitleFont(std::optional<QFont> font);

    PopMenuView* show(QWidget* view, const QRectF& rect, PopMenuView::Items items);
    void dismiss();
    // The menu on the screen, if any.
    PopMenuView* menuView() const;

    PopMenu(const PopMenu&) = delete;
    PopMenu& operator=(const PopMenu&) = delete;

private:
    PopMenu() = default;

    QPointer<PopMenuView> sideMenu_;
};

}  // namespace tolvane::recording
