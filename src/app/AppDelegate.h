#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

namespace tolvane::toolkit {
class NavigationController;
class Window;
}  // namespace tolvane::toolkit

namespace tolvane::analytics {
class Tally;
namespace TallyUpdateCheck {
struct Offer;
}
}  // namespace tolvane::analytics

namespace tolvane::app {

class SyncRunner;

// Starts the application: the analytics client, the one window, the main
// screen at the root of a navigation stack under a tinted bar, and sync.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    bool didFinishLaunching();
    // Opening by a link changes nothing.
    bool openURL(const QUrl& url);

    toolkit::Window* window() const { return window_.get(); }

    // The analytics client's update offer as the toolkit's alert; its accept
    // button opens the link the client still holds (none after a session end).
    static void showUpdateOffer(const analytics::TallyUpdateCheck::Offer& offer);
    toolkit::NavigationController* mainNav() const { return mainNav_; }
    SyncRunner* syncRunner() const { return syncRunner_.get(); }

private:
    std::unique_ptr<toolkit::Window> window_;
    toolkit::NavigationController* mainNav_ = nullptr;  // owned by the window
    std::unique_ptr<SyncRunner> syncRunner_;
};

}  // namespace tolvane::app
