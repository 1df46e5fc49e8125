#pragma once

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "toolkit/TransitionGate.h"
#include "toolkit/Alert.h"
#include "toolkit/ViewController.h"

namespace tolvane::toolkit {

// The application's one window, phone-sized (Display::size()), holding the root
// screen's view. Modal screens and overlays (alerts, sheets, toasts) are laid
// over it. Pointer input and keys pass its TransitionGate before any widget
// sees them. Keys go to the frontmost layer (see KeyCommands): its commands,
// its focused field, and Tab moves only among its fields.
class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The key window: the last one made key and visible.
    static Window* keyWindow();

    void setRootViewController(ViewController* controller);
    ViewController* rootViewController() const { return root_.get(); }
    void makeKeyAndVisible();

    // What moves a screen or a sheet in this window tells its gate.
    TransitionGate& transitionGate() { return gate_; }
    // What closing the window by the person's hand does (its close button,
    // the window manager, Ctrl+Q): when the screen in front holds unsaved
    // changes it first asks whether to save them, throw them away or go back
    // to them; otherwise it closes. A program quitting (a signal, the end of
    // the session) closes without asking.
    void askToClose();
    // The question, while it is up.
    Alert* closeQuestion() const { return closeQuestion_; }

Q_SIGNALS:
    // The first frame has been painted.
    void firstFramePainted();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool routeKey(QWidget* receiver, QKeyEvent& event);

    void closeWithoutAsking();

    std::unique_ptr<ViewController> root_;
    TransitionGate gate_;
    bool painted_ = false;
    bool closing_ = false;
    QPointer<Alert> closeQuestion_;
};

}  // namespace tolvane::toolkit
