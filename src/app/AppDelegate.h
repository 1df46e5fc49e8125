#pragma once

#include <QObject>
#include <QUrl>
#include <memory>

namespace tolvane::toolkit {
class NavigationController;
class Window;
}  // namespace tolvane::toolkit

namespace tolvane::app {

// Starts the application: the one window, the main screen at the root of a
// navigation stack under a tinted bar.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    bool didFinishLaunching();
    // Opening by a link changes nothing.
    bool openURL(const QUrl& url);

    toolkit::Window* window() const { return window_.get(); }
    toolkit::NavigationController* mainNav() const { return mainNav_; }

private:
    std::unique_ptr<toolkit::Window> window_;
    toolkit::NavigationController* mainNav_ = nullptr;  // owned by the window
};

}  // namespace tolvane::app
