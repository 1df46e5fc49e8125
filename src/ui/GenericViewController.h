#pragma once

#include <QLabel>

#include "toolkit/Button.h"
#include "toolkit/ViewController.h"

namespace tolvane::ui {

// A screen pushed on the navigation stack with its own title label and a
// "Back" button that pops it.
class GenericViewController : public toolkit::ViewController {
    Q_OBJECT
public:
    explicit GenericViewController(QObject* parent = nullptr);

    // The bar's title view; the screen sets its text.
    QLabel* titleLabel() const { return titleLabel_; }
    toolkit::Button* backButton() const { return backButton_; }

    virtual void onBackButtonPressed();

private:
    // Owned through the navigation item, which lives as long as the screen.
    QLabel* titleLabel_;
    toolkit::Button* backButton_;
};

}  // namespace tolvane::ui
