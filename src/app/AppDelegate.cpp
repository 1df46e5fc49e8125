#include "app/AppDelegate.h"

#include "app/MOVAMenuViewController.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "toolkit/Window.h"

namespace tolvane::app {

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

bool AppDelegate::didFinishLaunching() {
    window_ = std::make_unique<toolkit::Window>();
    auto* mainScreen = new MOVAMenuViewController;
    mainNav_ = new toolkit::NavigationController(mainScreen);
    mainNav_->setBarTintColor(toolkit::rgb(0x484850));
    window_->setRootViewController(mainNav_);
    window_->makeKeyAndVisible();
    return true;
}

bool AppDelegate::openURL(const QUrl&) { return true; }

}  // namespace tolvane::app
