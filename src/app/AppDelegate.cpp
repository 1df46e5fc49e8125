#include "app/AppDelegate.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>

#include "analytics/Tally.h"
#include "analytics/TallySettings.h"
#include "app/MainScreen.h"
#include "app/SyncRunner.h"
#include "toolkit/Alert.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/MainThreadExecutor.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "toolkit/Window.h"

namespace tolvane::app {

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() {
    analytics::Tally::sharedInstance().setUpdateHandler({});
    // Before the window and its screens: a sync finishing now finds no screen to reload.
    syncRunner_.reset();
}

bool AppDelegate::didFinishLaunching() {
    window_ = std::make_unique<toolkit::Window>();
    // Work done in the background (the week and month grid) comes back through the event loop.
    toolkit::installMainThreadExecutor();

    // Analytics works on its own queues; with no host set it sends nothing.
    auto& tally = analytics::Tally::sharedInstance();
    tally.setUpdateHandler([](const analytics::TallyUpdateCheck::Offer& offer) {
        // The client answers on its own thread; the alert belongs to the window's.
        if (auto* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [offer] { showUpdateOffer(offer); }, Qt::QueuedConnection);
    });
    tally.startWithAppkey(analytics::TallySettings::current().appKey(), analytics::ReportPolicy::AfterInterval, "Web");

    auto* mainScreen = new MainScreen;
    mainNav_ = new toolkit::NavigationController(mainScreen);
    mainNav_->setBarTintColor(toolkit::rgb(0x484850));
    window_->setRootViewController(mainNav_);
    // Ctrl+Q closes the window as its close button does (asking first about
    // unsaved changes), which quits and saves the session like any closing does.
    toolkit::KeyCommands::of(window_.get()).add(Qt::CTRL | Qt::Key_Q, [window = window_.get()] {
        window->askToClose();
    });
    window_->makeKeyAndVisible();
    // Once the window is up, so that what a sync says has a window to show on.
    syncRunner_ = std::make_unique<SyncRunner>(mainScreen);
    syncRunner_->start();
    return true;
}

bool AppDelegate::openURL(const QUrl&) { return true; }

void AppDelegate::showUpdateOffer(const analytics::TallyUpdateCheck::Offer& offer) {
    auto* alert =
        new toolkit::Alert(QString::fromStdString(offer.title), QString::fromStdString(offer.message),
                           // Only an http or https link gets this far: the offer drops any other.
                           [link = offer.link](toolkit::Alert&, int index) {
                               if (index == 1 && !link.empty())
                                   QDesktopServices::openUrl(QUrl(QString::fromStdString(link)));
                           },
                           QString::fromStdString(offer.cancelTitle), {QString::fromStdString(offer.acceptTitle)});
    alert->show();
}

}  // namespace tolvane::app
