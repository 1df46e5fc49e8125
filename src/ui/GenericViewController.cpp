/*
 * Fills a pushed screen's navigation item: a centred, white, bold title label becomes the title
 * view, and a back button with white text and a 5 inset on its title becomes the left item.
 */
#include "ui/GenericViewController.h"

#include "toolkit/Images.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::ui {

GenericViewController::GenericViewController(QObject* parent)
    : toolkit::ViewController(parent), titleLabel_(new QLabel), backButton_(new toolkit::Button) {
    titleLabel_->resize(150, 30);
    titleLabel_->setAttribute(Qt::WA_TranslucentBackground);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(toolkit::namedFont(QStringLiteral("HelveticaNeue-Bold"), 16));
    ViewHelpers::setTextColor(titleLabel_, Qt::white);
    navigationItem().setTitleView(titleLabel_);

    backButton_->resize(60, 40);
    backButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("back_button.png")));
    backButton_->setText(QStringLiteral("Back"));
    backButton_->setFont(toolkit::namedFont(QStringLiteral("HelveticaNeue-Bold"), 11));
    backButton_->setTitleColor(Qt::white);
    backButton_->setTitleLeftInset(5);
    // The click goes through the virtual onBackButtonPressed, so a subclass can replace the
    // popping with its own handling.
    connect(backButton_, &QAbstractButton::clicked, this, [this] { onBackButtonPressed(); });
    navigationItem().setLeftItem(backButton_);
}

void GenericViewController::onBackButtonPressed() {
    // Does nothing when the screen is not on a navigation stack; otherwise pops it animated.
    if (toolkit::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace tolvane::ui
