#pragma once

#include <QString>

#include "toolkit/Alert.h"
#include "toolkit/ViewController.h"

namespace tolvane::ui {

// The base of every screen: a modal message and a short notice, the same way everywhere.
class Screen : public toolkit::ViewController {
    Q_OBJECT
public:
    explicit Screen(QObject* parent = nullptr);

    // The "提示" alert with the message and the single button "确定".
    void showAlert(const QString& message);
    void showAlert(toolkit::Alert::Delegate delegate, const QString& message);
    // The message as a toast with the default settings.
    void showNotice(const QString& text);
};

}  // namespace tolvane::ui
