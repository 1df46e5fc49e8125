/*
 * Alert and notice helpers shared by screens: the alert is created on the heap with the given
 * delegate and shown, and the notice is a toast.
 */
#include "ui/Screen.h"

#include "ui/Toast.h"

namespace tolvane::ui {

Screen::Screen(QObject* parent) : toolkit::ViewController(parent) {}

void Screen::showAlert(const QString& message) { showAlert({}, message); }

void Screen::showAlert(toolkit::Alert::Delegate delegate, const QString& message) {
    auto* alert = new toolkit::Alert(tr("提示"), message, std::move(delegate), tr("确定"));
    alert->show();
}

void Screen::showNotice(const QString& text) { Toast::makeText(text).show(); }

}  // namespace tolvane::ui
