#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

#include "toolkit/ViewController.h"

namespace tolvane::toolkit {

class NavigationBar;

// A stack of screens under a bar: the status bar strip (20 points) and the
// navigation bar (44 points) showing the top screen's items; the screens'
// views fill the rest. The stack owns its screens.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(ViewController* root, QObject* parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController* controller, bool animated);
    void popViewController(bool animated);

    ViewController* topViewController() const;
    // What the top screen presented, or the top screen itself.
    ViewController* frontmostViewController() override;
    std::size_t depth() const { return stack_.size(); }

    void setBarTintColor(const QColor& color);
    void setBarBackgroundImage(const QPixmap& image);
    NavigationBar* navigationBar() const { return bar_; }

    // The height left for a screen's view below the bar.
    int contentHeight() const;

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void place(ViewController* controller);
    void showItems();

    std::vector<std::unique_ptr<ViewController>> stack_;
    NavigationBar* bar_ = nullptr;
    QWidget* content_ = nullptr;
};

// The bar itself: a tinted strip with the left item, the title and the right item.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    explicit NavigationBar(QWidget* parent);
    void setTint(const QColor& color);
    void setBackgroundImage(const QPixmap& image);
    void show(NavigationItem& item);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    QPixmap background_;
    QString title_;
};

}  // namespace tolvane::toolkit
