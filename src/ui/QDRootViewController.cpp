/*
 * A root view controller with the same alert and notice helpers as Screen, except that its alert
 * title and button are fixed literals rather than passed through tr.
 */
#include "ui/QDRootViewController.h"

#include "ui/Toast.h"

namespace tolvane::ui {

QDRootViewController::QDRootViewController(QObject* parent) : toolkit::ViewController(parent) {}

void QDRootViewController::showAlert(const QString& message) { showAlert({}, message); }

void QDRootViewController::showAlert(toolkit::Alert::Delegate delegate, const QString& message) {
    auto* alert = new toolkit::Alert(QStringLiteral("提示"), message, std::move(delegate), QStringLiteral("确定"));
    alert->show();
}

void QDRootViewController::showNotice(const QString& text) { Toast::makeText(text).show(); }

}  // namespace tolvane::ui
