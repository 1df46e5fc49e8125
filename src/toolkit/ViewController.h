#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace tolvane::toolkit {

class NavigationController;

// What a screen shows in the navigation bar while it is on top of a stack.
class NavigationItem {
public:
    QWidget* leftItem() const { return left_; }
    QWidget* titleView() const { return title_; }
    QWidget* rightItem() const { return right_; }
    const QString& title() const { return titleText_; }

    // The item takes the widgets; the bar places them.
    void setLeftItem(QWidget* item);
    void setTitleView(QWidget* view);
    void setRightItem(QWidget* item);
    void setTitle(const QString& title);

    // The bar that shows this item, told of every change.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

private:
    void changed() {
        if (observer_) observer_();
    }
    QPointer<QWidget> left_, title_, right_;
    QString titleText_;
    std::function<void()> observer_;
};

// A screen: its view is built on first use (loadView, then viewDidLoad) and
// told when it is about to come on screen. A screen presents another one
// modally over the whole window and owns it until it is dismissed.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return view_ != nullptr; }

    NavigationItem& navigationItem() { return navigationItem_; }
    NavigationController* navigationController() const;

    // Presents `controller` over the window, sliding up when animated. This
    // screen owns it until it is dismissed. While a screen slides, and for the
    // second click of a double click that began before, the window ignores the
    // pointer (TransitionGate), here and in the navigation stack.
    void presentViewController(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this screen presented or, when it presented nothing, this
    // screen itself from its presenter. The presenter then appears again.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const { return presenting_; }

    // The screen in front: the one this screen (or the top of its stack) has
    // presented, and so on to the last.
    virtual ViewController* frontmostViewController();

    // Asked when the window is about to close with this screen in front:
    // whether it holds what the person entered and has not saved yet.
    virtual bool hasUnsavedChanges() const { return false; }
    // Saves those changes as the screen's own ✓ does; answers whether they
    // were saved (a save the screen refuses leaves it open, saying why).
    virtual bool saveChanges() { return true; }

    // Called by containers around showing the view.
    void notifyWillAppear(bool animated);
    void notifyDidAppear(bool animated);
    void notifyWillDisappear(bool animated);

protected:
    // Builds the view; a screen that overrides it sets its own with setView().
    virtual void loadView();
    void setView(QWidget* view) { view_ = view; }
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}

private:
    friend class NavigationController;
    QPointer<QWidget> view_;
    NavigationItem navigationItem_;
    NavigationController* navigationController_ = nullptr;
    std::unique_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
};

}  // namespace tolvane::toolkit
