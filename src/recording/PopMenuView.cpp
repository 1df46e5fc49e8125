/*
 * Lays out, draws and animates the popup menu body. showMenuInView builds a content widget of
 * equal-sized rows from the items and places it with placeMenu. It then reparents the view to a
 * new PopMenuOverlay covering the host and grows the menu out of the arrow's tip. dismissMenu
 * shrinks it back towards that point, and remove() deletes the view and the overlay later. Each
 * row button carries its item's index as a tag, and performAction, rowButtons and the keyboard
 * navigation all rely on it.
 */
#include "recording/PopMenuView.h"

#include <QAbstractAnimation>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <utility>

#include "recording/PopMenu.h"
#include "recording/PopMenuOverlay.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/Style.h"
#include "toolkit/TransitionGate.h"
#include "ui/ViewHelpers.h"

namespace tolvane::recording {

namespace {

// Smallest row width and height, in pixels; even a menu of short titles has rows at least 32 by
// 32.
constexpr int kMinimumItemSize = 32;
constexpr int kItemMarginX = 10;
constexpr int kItemMarginY = 5;
// Space above the first row and below the last, inside the content view.
constexpr int kContentMarginY = 10;

QColor grey() { return QColor::fromRgbF(0.49f, 0.49f, 0.49f); }

// A row's button: its own background colour, the blue highlight while the
// finger is down, and a dark frame while the keyboard is on it.
class RowButton : public toolkit::Button {
public:
    // Every row of one menu gets the same highlight pixmap, which makeContentView draws once.
    RowButton(const QPixmap& highlight, QWidget* parent) : toolkit::Button(parent), highlight_(highlight) {
        // Reached by the arrow keys, never taken by a tap.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // While the button is pressed, the highlight covers the whole button, and neither the
        // background nor the focus frame is drawn.
        if (isDown()) {
            QPainter painter(this);
            painter.drawPixmap(rect(), highlight_);
            return;
        }
        toolkit::Button::paintEvent(event);
        // The 2-pixel pen is inset by 1, so the whole stroke stays inside the button.
        if (hasFocus()) {
            QPainter painter(this);
            painter.setPen(QPen(QColor(0x48, 0x48, 0x50), 2));
            painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    QPixmap highlight_;
};

QPixmap highlightImage(QSize size) {
    QPixmap image(size);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor::fromRgbF(0.216f, 0.471f, 0.871f));
    gradient.setColorAt(1, QColor::fromRgbF(0.059f, 0.353f, 0.839f));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// A hairline that fades out towards both ends.
QPixmap separatorImage(int width) {
    // Clamped to 1 so that the pixmap is always valid: with no items the width asked for is 32 −
    // 40 = −8.
    QPixmap image(std::max(width, 1), 1);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, image.width(), 0);
    // Opacity rises from 0.1 at both ends to 0.7 in the middle.
    const std::pair<double, double> stops[] = {{0, 0.1}, {0.2, 0.4}, {0.5, 0.7}, {0.8, 0.4}, {1, 0.1}};
    for (const auto& [at, opacity] : stops) gradient.setColorAt(at, QColor::fromRgbF(0.44f, 0.44f, 0.44f, opacity));
    painter.fillRect(image.rect(), gradient);
    return image;
}

QLabel* passiveLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Titles and images let presses through to the row's button underneath, so a tap on them still
    // chooses the item.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAutoFillBackground(false);
    return label;
}

QRect between(const QRect& from, const QRect& to, double progress) {
    // Linear interpolation of each coordinate, rounded: from x 100 to x 200 at progress 0.25 gives
    // 125.
    auto mix = [progress](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * progress)); };
    return QRect(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                 mix(from.height(), to.height()));
}

}  // namespace

// Tries each side in turn: below the source, above it, to its right, to its left, and finally
// centred in the host with no arrow. A side is taken only when the content plus the arrow fits
// strictly within the room on that side. Below leaves a kBelowGap gap under the source, while
// above sits flush on the source's top edge.
PopMenuLayout placeMenu(QSizeF content, QSizeF host, QRectF source) {
    const double w = content.width(), h = content.height();
    const double W = host.width(), H = host.height();
    const double x0 = source.left(), x1 = source.right(), xm = source.center().x();
    const double y0 = source.top(), y1 = source.bottom(), ym = source.center().y();
    constexpr double arrow = PopMenuView::kArrowSize;
    constexpr double margin = PopMenuView::kMargin;

    // Centres the content on the source and clamps it to keep kMargin from both host edges. The
    // right clamp is applied last, so it wins when the content is too wide. For example, with W
    // 320, w 200, a margin of 10 and a source centre at 300: 300 − 100 = 200, but 200 + 200 + 10 >
    // 320, so x becomes 110.
    auto acrossX = [&] {
        double x = xm - w / 2;
        if (x < margin) x = margin;
        if (x + w + margin > W) x = W - w - margin;
        return x;
    };
    auto alongY = [&] {
        double y = ym - h / 2;
        if (y < margin) y = margin;
        if (y + h + margin > H) y = H - h - margin;
        return y;
    };

    PopMenuLayout layout;
    if (h + arrow < H - (y1 + PopMenuView::kBelowGap)) {
        const double x = acrossX(), y = y1 + PopMenuView::kBelowGap;
        layout.arrowDirection = PopMenuArrowDirection::Up;
        // arrowPosition is measured from the frame's left edge, so when x is clamped the arrow
        // slides along the edge and still points at the source's centre.
        layout.arrowPosition = xm - x;
        // The content sits under the arrow strip on the top edge; for Down the strip is at the
        // bottom, so the content stays at 0.
        layout.contentOrigin = QPointF(0, arrow);
        layout.frame = QRectF(x, y, w, h + arrow);
    } else if (h + arrow < y0) {
        const double x = acrossX(), y = y0 - (h + arrow);
        layout.arrowDirection = PopMenuArrowDirection::Down;
        layout.arrowPosition = xm - x;
        layout.contentOrigin = QPointF(0, 0);
        layout.frame = QRectF(x, y, w, h + arrow);
    } else if (w + arrow < W - x1) {
        const double x = x1, y = alongY();
        layout.arrowDirection = PopMenuArrowDirection::Left;
        layout.arrowPosition = ym - y;
        layout.contentOrigin = QPointF(arrow, 0);
        layout.frame = QRectF(x, y, w + arrow, h);
    } else if (w + arrow < x0) {
        const double x = x0 - (w + arrow), y = alongY();
        layout.arrowDirection = PopMenuArrowDirection::Right;
        layout.arrowPosition = ym - y;
        layout.contentOrigin = QPointF(0, 0);
        layout.frame = QRectF(x, y, w + arrow, h);
    } else {
        layout.arrowDirection = PopMenuArrowDirection::None;
        layout.frame = QRectF((W - w) / 2, (H - h) / 2, w, h);
    }
    return layout;
}

// alpha_ starts at 0, so nothing is painted until showMenuInView fades the menu in.
PopMenuView::PopMenuView(QWidget* parent) : QWidget(parent), alpha_(0) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(4);
    shadow->setColor(QColor(0, 0, 0, 128));
    setGraphicsEffect(shadow);
}

void PopMenuView::setAlpha(double alpha) {
    // Repaints because paintEvent uses alpha_ as the painter's opacity.
    alpha_ = alpha;
    update();
}

QWidget* PopMenuView::makeContentView() {
    auto* content = new QWidget(this);
    // The same font is measured here and set on every label, so the measured sizes match what is
    // drawn.
    const QFont font = PopMenu::titleFont().value_or(toolkit::systemFont(16, true));
    const QFontMetricsF metrics(font);

    // Every image shares one column as wide as the widest image, so the titles of all rows line
    // up.
    int maxImageWidth = 0;
    for (const auto& item : menuItems_)
        if (!item->image().isNull())
            maxImageWidth =
                std::max(maxImageWidth, static_cast<int>(std::ceil(item->image().deviceIndependentSize().width())));

    // Every row gets the same height and width: the largest any item needs, and at least
    // kMinimumItemSize. A row's width is its title, plus the image column and one margin if the
    // item has an image, plus four margins. A 100-wide title with no image therefore needs 140.
    int maxItemWidth = kMinimumItemSize;
    int maxItemHeight = kMinimumItemSize;
    for (const auto& item : menuItems_) {
        const QSizeF titleSize = item->title().isEmpty() ? QSizeF() : metrics.size(Qt::TextSingleLine, item->title());
        const QSizeF imageSize = item->image().isNull() ? QSizeF() : item->image().deviceIndependentSize();
        const double height = std::max(titleSize.height(), imageSize.height()) + 2 * kItemMarginY;
        const double width =
            titleSize.width() + (item->image().isNull() ? 0 : maxImageWidth + kItemMarginX) + 4 * kItemMarginX;
        maxItemHeight = std::max(maxItemHeight, static_cast<int>(std::ceil(height)));
        maxItemWidth = std::max(maxItemWidth, static_cast<int>(std::ceil(width)));
    }
    // When any item has an image, titles start after the image column plus 30; otherwise they
    // start at 20. They end 10 before the row's right edge.
    const int titleX = maxImageWidth > 0 ? maxImageWidth + kItemMarginX + 2 * kItemMarginX : 2 * kItemMarginX;
    const int titleWidth = maxItemWidth - titleX - kItemMarginX;
    const QPixmap highlight = highlightImage(QSize(maxItemWidth, maxItemHeight + 2));
    const QPixmap separator = separatorImage(maxItemWidth - 4 * kItemMarginX);

    int y = kContentMarginY;
    // Rows are stacked from kContentMarginY downwards, and every row except the last is followed
    // by a 2-pixel gap. With three 32-high rows, y ends at 10 + 3·32 + 2·2 = 110, and the content
    // is 120 high.
    for (std::size_t index = 0; index < menuItems_.size(); ++index) {
        const PopMenuItem& item = *menuItems_[index];
        auto* row = new QWidget(content);
        row->setGeometry(0, y, maxItemWidth, maxItemHeight);

        // Only enabled items get a button. A row whose target is gone or whose action is empty
        // shows its title, but it cannot be tapped or reached with the keys.
        if (item.enabled()) {
            auto* button = new RowButton(highlight, row);
            button->setGeometry(row->rect());
            // The tag is the item's index in menuItems_, which performAction and rowButtons read
            // back.
            button->setTag(static_cast<int>(index));
            button->setBackgroundColor(item.backColor().isValid() ? item.backColor() : QColor(Qt::transparent));
            button->setAccessibleName(item.title());
            // this is the context of the connection, so the connection ends when the view is
            // destroyed.
            connect(button, &toolkit::Button::clicked, this, [this, button] { performAction(button); });
        }
        if (!item.title().isEmpty()) {
            auto* label = passiveLabel(row);
            // A disabled row with no image spreads its title over the full inner width, from 20 to
            // 20 before the right edge, instead of starting at the title column.
            if (!item.enabled() && item.image().isNull())
                label->setGeometry(2 * kItemMarginX, kItemMarginY, maxItemWidth - 4 * kItemMarginX,
                                   maxItemHeight - 2 * kItemMarginY);
            else
                label->setGeometry(titleX, kItemMarginY, titleWidth, maxItemHeight - 2 * kItemMarginY);
            label->setText(item.title());
            label->setFont(font);
            // Only the item's horizontal alignment is kept; every title is centred vertically.
            label->setAlignment((item.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            ui::ViewHelpers::setTextColor(label, item.foreColor().isValid() ? item.foreColor() : QColor(Qt::black));
        }
        if (!item.image().isNull()) {
            auto* imageView = passiveLabel(row);
            imageView->setGeometry(2 * kItemMarginX, kItemMarginY, maxImageWidth, maxItemHeight - 2 * kItemMarginY);
            imageView->setAlignment(Qt::AlignCenter);
            imageView->setPixmap(item.image());
        }
        if (index + 1 < menuItems_.size()) {
            // Lies in the 2-point gap below the row, so it belongs to the content rather than the row.
            auto* line = passiveLabel(content);
            line->setGeometry(2 * kItemMarginX, y + maxItemHeight + 1, maxItemWidth - 4 * kItemMarginX, 1);
            line->setPixmap(separator);
            y += 2;
        }
        y += maxItemHeight;
    }
    content->setGeometry(0, 0, maxItemWidth, y + kContentMarginY);
    return content;
}

void PopMenuView::showMenuInView(QWidget* view, const QRectF& rect, Items items) {
    // The content from an earlier showing, if any, is deleted before the rows are rebuilt from the
    // new items.
    delete contentView_;
    menuItems_ = std::move(items);
    contentView_ = makeContentView();
    // The source rect is in the host's coordinates. The overlay made next covers the host exactly,
    // so the frame is also correct in the overlay's coordinates.
    layout_ = placeMenu(contentView_->size(), view->size(), rect);
    contentView_->move(layout_.contentOrigin.toPoint());

    // The overlay is a child of view and becomes this menu's parent; remove() later deletes both.
    auto* overlay = new PopMenuOverlay(view);
    // Escape closes the menu as a tap beside it does; Up and Down go through
    // the rows and Return or Space chooses the one the keyboard is on.
    toolkit::KeyCommands& keys = toolkit::KeyCommands::of(overlay);
    keys.add(Qt::Key_Escape, [this] { dismissMenu(true); });
    keys.add(Qt::Key_Down, [this] { moveKeyboardRow(1); });
    keys.add(Qt::Key_Up, [this] { moveKeyboardRow(-1); });
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) keys.add(key, [this] { chooseKeyboardRow(); });
    // Having the overlay as parent marks the menu as open: menuView(), dismissMenu and remove all
    // test parentWidget().
    setParent(overlay);
    overlay->show();
    overlay->raise();
    // The rows stay hidden while the body grows, and they appear only when the opening animation
    // finishes.
    contentView_->hide();

    // The menu starts as a 1×1 rect at the arrow's tip (the frame's centre when there is no
    // arrow), then grows to the placed frame while it fades in.
    const QRect from(arrowPoint().toPoint(), QSize(1, 1));
    const QRect to = layout_.frame.toRect();
    setGeometry(from);
    setAlpha(0);
    show();
    toolkit::TransitionGate* gate = toolkit::TransitionGate::of(this);
    QAbstractAnimation* opening = toolkit::Animation::run(
        this, kAnimationSeconds,
        [this, from, to](double progress) {
            setGeometry(between(from, to, progress));
            setAlpha(progress);
        },
        [this] { contentView_->show(); });
    if (gate) gate->moves(opening);
}

void PopMenuView::dismissMenu(bool animated) {
    // The menu was never shown or is already removed, so calling dismiss again does nothing.
    if (!parentWidget()) return;
    // Stops any animation that is a direct child of this view, so an opening and a closing never
    // drive the geometry at the same time.
    for (auto* running : findChildren<QAbstractAnimation*>(Qt::FindDirectChildrenOnly)) running->stop();
    if (!animated) {
        remove();
        return;
    }
    // The rows are hidden at once, so the shrinking body never squeezes them.
    if (contentView_) contentView_->hide();
    const QRect from = geometry();
    const QRect to(arrowPoint().toPoint(), QSize(1, 1));
    // The fade starts from the current alpha. A close during the opening therefore fades out from
    // where the opening reached, instead of jumping to full opacity.
    const double startAlpha = alpha_;
    toolkit::TransitionGate* gate = toolkit::TransitionGate::of(this);
    QAbstractAnimation* closing = toolkit::Animation::run(
        this, kAnimationSeconds,
        [this, from, to, startAlpha](double progress) {
            setGeometry(between(from, to, progress));
            setAlpha(startAlpha * (1 - progress));
        },
        [this] { remove(); });
    if (gate) gate->moves(closing);
}

void PopMenuView::remove() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    // Null when the menu's parent is not an overlay; then only the menu itself is removed.
    auto* overlay = qobject_cast<PopMenuOverlay*>(parent);
    // Deleted later: this may run inside the handler of one of the menu's own buttons.
    hide();
    // Removing the parent at once makes parentWidget() null, so later calls to dismiss or remove
    // return early and PopMenu::menuView() reports no menu.
    setParent(nullptr);
    deleteLater();
    if (overlay) {
        overlay->hide();
        overlay->setParent(nullptr);
        overlay->deleteLater();
    }
}

void PopMenuView::performAction(toolkit::Button* button) {
    const int index = button->tag();
    // A tag outside menuItems_ is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= menuItems_.size()) return;
    // The local shared_ptr keeps the item alive while its action runs, whatever then happens to
    // this view.
    const std::shared_ptr<PopMenuItem> item = menuItems_[static_cast<std::size_t>(index)];
    // Closing starts before the action runs, so an action that opens another menu does so while
    // this one is already leaving.
    dismissMenu(true);
    item->performAction();
}

std::vector<toolkit::Button*> PopMenuView::rowButtons() const {
    std::vector<toolkit::Button*> rows;
    if (!contentView_) return rows;
    // Sorted by tag so that the order matches the items, whatever order findChildren returns.
    // Disabled items have no button and so are not in the list.
    for (auto* button : contentView_->findChildren<toolkit::Button*>()) rows.push_back(button);
    std::sort(rows.begin(), rows.end(),
              [](const toolkit::Button* a, const toolkit::Button* b) { return a->tag() < b->tag(); });
    return rows;
}

void PopMenuView::moveKeyboardRow(int step) {
    const std::vector<toolkit::Button*> rows = rowButtons();
    if (rows.empty()) return;
    // The keyboard's row is the button that has focus.
    const auto on = std::find_if(rows.begin(), rows.end(), [](const toolkit::Button* b) { return b->hasFocus(); });
    // The first step from outside the rows lands on the first (Down) or the last (Up).
    std::ptrdiff_t index = on == rows.end() ? (step > 0 ? 0 : std::ssize(rows) - 1) : (on - rows.begin()) + step;
    // Clamped, not wrapped: Down on the last row stays there. With three rows, Up from outside the
    // rows lands on index 2.
    index = std::clamp<std::ptrdiff_t>(index, 0, std::ssize(rows) - 1);
    rows[static_cast<std::size_t>(index)]->setFocus(Qt::TabFocusReason);
}

void PopMenuView::chooseKeyboardRow() {
    for (toolkit::Button* button : rowButtons())
        if (button->hasFocus()) {
            performAction(button);
            return;
        }
}

// The point on the frame's edge where the arrow's tip sits, in the parent's coordinates. Opening
// starts here and closing ends here.
QPointF PopMenuView::arrowPoint() const {
    const QRectF& frame = layout_.frame;
    switch (layout_.arrowDirection) {
    case PopMenuArrowDirection::Up: return QPointF(frame.left() + layout_.arrowPosition, frame.top());
    case PopMenuArrowDirection::Down: return QPointF(frame.left() + layout_.arrowPosition, frame.bottom());
    case PopMenuArrowDirection::Left: return QPointF(frame.left(), frame.top() + layout_.arrowPosition);
    case PopMenuArrowDirection::Right: return QPointF(frame.right(), frame.top() + layout_.arrowPosition);
    case PopMenuArrowDirection::None: break;
    }
    return frame.center();
}

void PopMenuView::paintEvent(QPaintEvent*) {
    // Painting uses the placed frame's size, not the size the animation has reached.
    const QSizeF full = layout_.frame.toRect().size();
    if (full.isEmpty() || alpha_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(alpha_);
    // Drawn at the placed size and stretched while the menu grows or shrinks.
    painter.scale(width() / full.width(), height() / full.height());

    const QColor tint = PopMenu::tintColor();
    // The tint's alpha is dropped. With no valid tint both ends are grey, so the body is flat
    // grey.
    const QColor r0 = tint.isValid() ? QColor(tint.red(), tint.green(), tint.blue()) : grey();
    const QColor r1 = grey();
    // The arrow's base reaches kArrowOverlap into the body, so no seam shows between the tip and
    // the body.
    constexpr double arrowBase = kArrowSize + kArrowOverlap;
    const double position = layout_.arrowPosition;
    const double w = full.width(), h = full.height();

    QRectF body(QPointF(0, 0), full);
    QPolygonF arrow;
    QColor arrowColor;
    switch (layout_.arrowDirection) {
    case PopMenuArrowDirection::Up:
        arrow << QPointF(position, 0) << QPointF(position + kArrowSize, arrowBase)
              << QPointF(position - kArrowSize, arrowBase);
        // The arrow takes the gradient colour at the edge it touches: r0 at the top or left edge,
        // r1 at the bottom or right edge.
        arrowColor = r0;
        body.setTop(kArrowSize);
        break;
    case PopMenuArrowDirection::Down:
        arrow << QPointF(position, h) << QPointF(position + kArrowSize, h - arrowBase)
              << QPointF(position - kArrowSize, h - arrowBase);
        arrowColor = r1;
        body.setBottom(h - kArrowSize);
        break;
    case PopMenuArrowDirection::Left:
        arrow << QPointF(0, position) << QPointF(arrowBase, position + kArrowSize)
              << QPointF(arrowBase, position - kArrowSize);
        arrowColor = r0;
        body.setLeft(kArrowSize);
        break;
    case PopMenuArrowDirection::Right:
        arrow << QPointF(w, position) << QPointF(w - arrowBase, position + kArrowSize)
              << QPointF(w - arrowBase, position - kArrowSize);
        arrowColor = r1;
        body.setRight(w - kArrowSize);
        break;
    case PopMenuArrowDirection::None: break;
    }
    if (!arrow.isEmpty()) {
        QPainterPath tip;
        tip.addPolygon(arrow);
        tip.closeSubpath();
        painter.fillPath(tip, arrowColor);
    }

    const bool sideways =
        layout_.arrowDirection == PopMenuArrowDirection::Left || layout_.arrowDirection == PopMenuArrowDirection::Right;
    // The gradient runs from r0 to r1, from top to bottom, or from left to right when the arrow
    // points sideways.
    QLinearGradient gradient(body.topLeft(), sideways ? body.topRight() : body.bottomLeft());
    gradient.setColorAt(0, r0);
    gradient.setColorAt(1, r1);
    QPainterPath shape;
    shape.addRoundedRect(body, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, gradient);
}

// Presses and releases on the menu are taken here, so they never reach the overlay, which closes
// the menu when a release reaches it.
void PopMenuView::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PopMenuView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tolvane::recording
