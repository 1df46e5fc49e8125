#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "toolkit/Button.h"
#include "toolkit/PanGesture.h"
#include "toolkit/TableView.h"
#include "toolkit/TableViewCell.h"

namespace tolvane::ui {

class SwipeCell;

// Hears a swipe row's buttons and its opening and closing (the table screen).
class SwipeCellDelegate {
public:
    virtual ~SwipeCellDelegate() = default;
    virtual void swipeCellDidTapRightButton(SwipeCell& cell, const toolkit::IndexPath& indexPath) = 0;
    virtual void swipeCellDidTapLeftButton(SwipeCell& cell, const toolkit::IndexPath& indexPath) = 0;
    // A leftward drag began, or the menu finished opening.
    virtual void swipeCellMenuDidShow(SwipeCell& cell) = 0;
    // A rightward drag began.
    virtual void swipeCellMenuWillHide(SwipeCell& cell) = 0;
    virtual void swipeCellMenuDidHide(SwipeCell& cell) = 0;
    // Whether a covered row may start opening.
    virtual bool swipeCellShouldShowMenu(SwipeCell& cell) = 0;
    // The outer button, left of the other two, where a row shows one.
    virtual void swipeCellDidTapOuterButton(SwipeCell&, const toolkit::IndexPath&) {}
};

// A table row whose content a finger drags to the left to uncover two buttons
// behind it: the right one ("编辑" unless retitled, and only while shown) and
// the left one (" 完成", unless hidden), and where the owner asks for it an
// outer one left of those. On release the row settles open or covered by how far
// and how fast the last step went; a row handed out again starts covered.
class SwipeCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kDefaultPadding = 25;
    static constexpr double kDefaultAnimationSeconds = 0.3;
    static constexpr double kDefaultBounce = 30;
    // Faster than this (points per second) settles the row whatever the distance.
    static constexpr double kFlickSpeed = 100;
    // Leftward past this share of the menu width ends open...
    static constexpr double kOpenShare = 0.5;
    // ...rightward short of this share ends covered.
    static constexpr double kCloseShare = 0.3;

    explicit SwipeCell(QString reuseIdentifier = {}, QWidget* parent = nullptr);

    // The sliding content: owners put their labels here.
    QWidget* frontView() const { return front_; }
    QWidget* menuView() const { return menu_; }
    toolkit::Button* leftButton() const { return left_; }
    // Null while the right button is not shown.
    toolkit::Button* rightButton() const { return right_; }
    // Null while no outer button is shown.
    toolkit::Button* outerButton() const { return outer_; }

    void setDelegate(SwipeCellDelegate* delegate) { delegate_ = delegate; }
    const toolkit::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const toolkit::IndexPath& indexPath) { indexPath_ = indexPath; }

    void setLeftTitle(const QString& title);
    void setRightTitle(const QString& title);
    // Without it the left button takes the right-hand place.
    void setRightButtonShown(bool shown);
    // Without it the buttons left of it move up to the right.
    void setLeftButtonShown(bool shown);
    // A third button, left of the others, with that title; an empty title takes it away.
    void setOuterButton(const QString& title);
    void setTitlePadding(double padding);
    void setAnimationSeconds(double seconds) { animationSeconds_ = seconds; }
    void setBounce(double bounce) { bounce_ = bounce; }

    bool isMenuHidden() const { return menuHidden_; }
    // Every button's width: the longest title shown (by characters) plus the
    // padding on each side, at most half the row less 10, made even.
    int buttonWidth() const;
    int menuWidth() const;
    // Slides the content to cover (hidden) or uncover the buttons.
    void setMenuHidden(bool hidden, bool animated, std::function<void()> completion = {});

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted) override;
    void prepareForReuse() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutMenu();
    void follow(toolkit::PanGesture::State state);
    void deselect();

    SwipeCellDelegate* delegate_ = nullptr;
    toolkit::IndexPath indexPath_;
    QWidget* front_;
    QWidget* menu_;
    toolkit::Button* left_ = nullptr;
    QPointer<toolkit::Button> right_;
    QPointer<toolkit::Button> outer_;
    bool leftShown_ = true;
    toolkit::PanGesture* pan_;
    QString leftTitle_, rightTitle_, outerTitle_;
    double padding_ = kDefaultPadding;
    double animationSeconds_ = kDefaultAnimationSeconds;
    double bounce_ = kDefaultBounce;
    bool menuHidden_ = true;
    // Whether the row ends open when the finger lifts.
    bool shouldOpen_ = false;
    // The finger's x at the previous step.
    double lastX_ = 0;
    // A newer slide makes the one still running stale.
    unsigned slideGeneration_ = 0;
};

}  // namespace tolvane::ui
