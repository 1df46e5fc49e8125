/*
 * A table cell whose white front view slides left, under a sideways pan, to uncover a menu of up
 * to three equal-width buttons. follow() moves the front with the finger and decides from position
 * and speed whether the menu should end open. setMenuHidden then slides the front to 0 or to minus
 * the menu width. Each slide takes a generation number, so only the latest one moves the front and
 * finishes. Button taps, reported with the cell's index path, and menu show and hide go to the
 * delegate. Selection and highlight are ignored while the menu is open, and a tap on an open row
 * closes it.
 */
#include "ui/SwipeCell.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/Style.h"

namespace tolvane::ui {

using toolkit::PanGesture;
using toolkit::rgb;

namespace {
const QColor kMenuColor = rgb(0x3FCC14);
const QColor kRightColor = rgb(0xFB2226);
const QColor kOuterColor = rgb(0x484850);

// Each button is parented to the menu, shown at once, and placed by layoutMenu.
toolkit::Button* menuButton(QWidget* parent, const QString& title, const QColor& color) {
    auto* button = new toolkit::Button(parent);
    button->setText(title);
    button->setBackgroundColor(color);
    button->setTitleColor(Qt::white);
    button->setFont(toolkit::systemFont(16));
    button->show();
    return button;
}
}  // namespace

SwipeCell::SwipeCell(QString reuseIdentifier, QWidget* parent)
    : toolkit::TableViewCell(std::move(reuseIdentifier), parent)
    , menu_(new QWidget(contentView()))
    , pan_(new PanGesture(this))
    , leftTitle_(tr(" 完成"))
    , rightTitle_(tr("编辑")) {
    menu_->setAutoFillBackground(true);
    QPalette palette = menu_->palette();
    palette.setColor(QPalette::Window, kMenuColor);
    menu_->setPalette(palette);
    // The menu lies under the front and stays hidden until a drag moves the front.
    menu_->hide();
    front_ = new QWidget(contentView());
    front_->setAutoFillBackground(true);
    palette = front_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    front_->setPalette(palette);

    left_ = menuButton(menu_, leftTitle_, kMenuColor);
    connect(left_, &QAbstractButton::clicked, this, [this] {
        if (delegate_) delegate_->swipeCellDidTapLeftButton(*this, indexPath_);
    });
    // The right button exists from the start; the outer one only once setOuterButton gets a
    // non-empty title.
    setRightButtonShown(true);

    // Only a mainly sideways movement is the row's; the list scrolls on the rest.
    pan_->shouldBegin = [](QPointF moved) { return std::abs(moved.x()) > std::abs(moved.y()); };
    connect(pan_, &PanGesture::stateChanged, this, [this](PanGesture::State state) { follow(state); });
    // Installed after the pan, so it sees a release before the pan takes it.
    installEventFilter(this);
    layoutMenu();
}

void SwipeCell::setLeftTitle(const QString& title) {
    leftTitle_ = title;
    left_->setText(title);
    layoutMenu();
}

void SwipeCell::setRightTitle(const QString& title) {
    rightTitle_ = title;
    if (right_) right_->setText(title);
    layoutMenu();
}

void SwipeCell::setRightButtonShown(bool shown) {
    if (shown && !right_) {
        right_ = menuButton(menu_, rightTitle_, kRightColor);
        connect(right_, &QAbstractButton::clicked, this, [this] {
            if (delegate_) delegate_->swipeCellDidTapRightButton(*this, indexPath_);
        });
    } else if (!shown && right_) {
        delete right_;
    }
    layoutMenu();
}

void SwipeCell::setLeftButtonShown(bool shown) {
    leftShown_ = shown;
    left_->setVisible(shown);
    layoutMenu();
}

void SwipeCell::setOuterButton(const QString& title) {
    outerTitle_ = title;
    if (!title.isEmpty() && !outer_) {
        outer_ = menuButton(menu_, title, kOuterColor);
        connect(outer_, &QAbstractButton::clicked, this, [this] {
            if (delegate_) delegate_->swipeCellDidTapOuterButton(*this, indexPath_);
        });
    } else if (title.isEmpty() && outer_) {
        delete outer_;
    }
    if (outer_) outer_->setText(title);
    layoutMenu();
}

void SwipeCell::setTitlePadding(double padding) {
    padding_ = padding;
    layoutMenu();
}

int SwipeCell::buttonWidth() const {
    // The longest title shown; on a tie the left title counts, then the right one.
    QString longer;
    // Titles are compared by character count, not drawn width, and a title counts only while its
    // button is shown.
    for (const auto& [title, shown] : {std::pair(&leftTitle_, leftShown_), std::pair(&rightTitle_, !right_.isNull()),
                                       std::pair(&outerTitle_, !outer_.isNull())})
        if (shown && title->size() > longer.size()) longer = *title;
    // For example, a title 33.4 wide with padding 10 rounds to 53, is capped at half the content
    // width minus 10 (150 for a width of 320), and is then made even: 54.
    double width = std::round(QFontMetricsF(left_->font()).horizontalAdvance(longer) + 2 * padding_);
    width = std::min(width, contentView()->width() * 0.5 - 10);
    int whole = static_cast<int>(width);
    if (whole % 2 != 0) whole += 1;
    return whole;
}

int SwipeCell::menuWidth() const {
    // Every shown button takes the same width, so two buttons of 54 make a menu 108 wide.
    return ((right_ ? 1 : 0) + (leftShown_ ? 1 : 0) + (outer_ ? 1 : 0)) * buttonWidth();
}

void SwipeCell::layoutMenu() {
    const int w = contentView()->width(), h = contentView()->height(), b = buttonWidth();
    menu_->setGeometry(0, 0, w, h);
    menu_->lower();
    // Closed, the front covers the cell at x 0; open, it sits the menu width to the left and
    // uncovers the buttons.
    front_->setGeometry(menuHidden_ ? 0 : -menuWidth(), 0, w, h);
    front_->raise();
    // From the right edge: the right button, the left one, the outer one, each where shown.
    int right = w;
    // The buttons are packed from the right edge in this order, skipping absent ones, so the right
    // button is always rightmost.
    for (toolkit::Button* button : {right_.data(), leftShown_ ? left_ : nullptr, outer_.data()}) {
        if (!button) continue;
        button->setGeometry(right - b, 0, b, h);
        right -= b;
    }
}

void SwipeCell::resizeEvent(QResizeEvent* event) {
    toolkit::TableViewCell::resizeEvent(event);
    layoutMenu();
}

void SwipeCell::deselect() {
    // The list highlighted the row when the finger came down on it.
    toolkit::TableViewCell::setHighlighted(false);
    if (isSelected()) toolkit::TableViewCell::setSelected(false);
}

void SwipeCell::follow(PanGesture::State state) {
    // The sign of the velocity gives the direction: positive moves right, toward closing.
    const double x = pan_->location().x(), v = pan_->velocity().x();
    switch (state) {
    case PanGesture::State::Began:
        lastX_ = x;
        if (delegate_) {
            // At the start, a rightward move is announced as the menu about to hide; any other
            // move calls swipeCellMenuDidShow at once.
            if (v > 0)
                delegate_->swipeCellMenuWillHide(*this);
            else
                delegate_->swipeCellMenuDidShow(*this);
        }
        break;
    case PanGesture::State::Changed: {
        // The delegate may refuse to let a closed row open on a leftward move; the front then
        // stays where it is.
        if (menuHidden_ && v <= 0 && delegate_ && !delegate_->swipeCellShouldShowMenu(*this)) return;
        deselect();
        // Bumping the generation makes a slide that is still animating stop moving the front and
        // skip its completion.
        ++slideGeneration_;
        menu_->show();
        const double d = x - lastX_;
        lastX_ = x;
        const double width = menuWidth();
        // The front stays between 0 (covered) and the menu width plus bounce_ to the left.
        const double origin = std::clamp(front_->x() + d, -(width + bounce_), 0.0);
        // Passing kOpenShare of the width leftward, or kCloseShare rightward, or a flick faster
        // than kFlickSpeed, decides how the release ends; in between the earlier decision stands.
        if ((origin < -kOpenShare * width && v < 0) || v < -kFlickSpeed)
            shouldOpen_ = true;
        else if ((origin > -kCloseShare * width && v > 0) || v > kFlickSpeed)
            shouldOpen_ = false;
        front_->move(static_cast<int>(std::lround(origin)), 0);
        break;
    }
    case PanGesture::State::Ended:
    // A release or a cancel settles on the last decision, animated.
    case PanGesture::State::Cancelled: setMenuHidden(!shouldOpen_, true); break;
    default: break;
    }
}

void SwipeCell::setMenuHidden(bool hidden, bool animated, std::function<void()> completion) {
    deselect();
    const int target = hidden ? 0 : -menuWidth();
    // The lambdas capture this number, so the steps and completion of an older slide see a newer
    // one and do nothing.
    const unsigned generation = ++slideGeneration_;
    auto done = [this, hidden, generation, completion = std::move(completion)] {
        if (generation != slideGeneration_) return;
        menuHidden_ = hidden;
        shouldOpen_ = !hidden;
        // Covered, the buttons wait out of sight until the next drag.
        if (hidden) menu_->hide();
        if (delegate_) {
            if (hidden)
                delegate_->swipeCellMenuDidHide(*this);
            else
                delegate_->swipeCellMenuDidShow(*this);
        }
        if (completion) completion();
    };
    // Without animation the move, the state change and the delegate calls all happen before this
    // returns.
    if (!animated) {
        front_->move(target, 0);
        done();
        return;
    }
    const int from = front_->x();
    toolkit::Animation::run(
        front_, animationSeconds_,
        [this, generation, from, target](double p) {
            // Linear from the starting x: going from -108 to 0, p 0.5 gives -54.
            if (generation == slideGeneration_)
                front_->move(static_cast<int>(std::lround(from + (target - from) * p)), 0);
        },
        std::move(done));
}

void SwipeCell::setSelected(bool selected, bool animated) {
    // An open row shows its buttons, never the highlight.
    if (!menuHidden_) return;
    menu_->hide();
    toolkit::TableViewCell::setSelected(selected, animated);
}

void SwipeCell::setHighlighted(bool highlighted) {
    if (!menuHidden_) return;
    menu_->hide();
    toolkit::TableViewCell::setHighlighted(highlighted);
}

void SwipeCell::prepareForReuse() {
    toolkit::TableViewCell::prepareForReuse();
    // A reused cell starts covered at once, and the new generation cancels any slide still
    // running.
    setMenuHidden(true, false);
}

bool SwipeCell::eventFilter(QObject* watched, QEvent* event) {
    // A tap on the content of an open row covers it again (a drag that was not
    // the row's, up or down, leaves it open).
    if (watched == this && event->type() == QEvent::MouseButtonRelease && !menuHidden_ &&
        pan_->state() == PanGesture::State::Possible && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        setMenuHidden(true, true);
    return toolkit::TableViewCell::eventFilter(watched, event);
}

}  // namespace tolvane::ui
