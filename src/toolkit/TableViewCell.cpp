/*
 * Draws a table row: background, fading grey highlight, a scaled image, elided text and an
 * optional chevron are all painted by the cell itself. A content view child covers everything
 * except the accessory strip, and a one-pixel separator child runs along the bottom edge. Most
 * setters store their value and request a repaint. setAccessory also calls layoutParts, because
 * the content view's width depends on the accessory. Selection and highlight share one amount from
 * 0 to 1, which setSelected can fade over 0.3 s through an owned fade object that later state
 * changes delete first.
 */
#include "toolkit/TableViewCell.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>

#include "toolkit/Animation.h"
#include "toolkit/Style.h"

namespace tolvane::toolkit {

namespace {
constexpr int kMargin = 15;
const QColor kSeparatorColor = rgb(0xC8C7CC);
const QColor kHighlightColor = rgb(0xD9D9D9);
const QColor kChevronColor = rgb(0xC7C7CC);
}  // namespace

TableViewCell::TableViewCell(QString reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(std::move(reuseIdentifier)), textFont_(systemFont(18)) {
    contentView_ = new QWidget(this);
    separator_ = new QWidget(this);
    separator_->setAutoFillBackground(true);
    QPalette palette = separator_->palette();
    palette.setColor(QPalette::Window, kSeparatorColor);
    separator_->setPalette(palette);
    separator_->hide();
    resize(320, 44);
    layoutParts();
}

void TableViewCell::clearContentView() {
    // Only direct children are found, and deleting one also deletes its own children. The painted
    // text and image are left untouched.
    for (QWidget* child : contentView_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

void TableViewCell::setText(const QString& text) {
    text_ = text;
    update();
}

void TableViewCell::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void TableViewCell::setTextFont(const QFont& font) {
    textFont_ = font;
    update();
}

void TableViewCell::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void TableViewCell::setAccessory(Accessory accessory) {
    accessory_ = accessory;
    layoutParts();
    update();
}

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    delete fade_;
    fade_ = nullptr;
    // The grey stays while either flag is set. For example, deselecting a row the pointer still
    // rests on keeps the target at 1.
    const double target = selected || highlighted_ ? 1.0 : 0.0;
    if (!animated) {
        setHighlightAmount(target);
        return;
    }
    fade_ = new QObject(this);
    // The fade starts from the current amount, so one reversed midway at 0.4 runs from 0.4 down to
    // the target without jumping.
    const double from = highlight_;
    Animation::run(fade_, 0.3, [this, from, target](double p) { setHighlightAmount(from + (target - from) * p); });
}

void TableViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    delete fade_;
    fade_ = nullptr;
    setHighlightAmount(highlighted || selected_ ? 1.0 : 0.0);
}

void TableViewCell::setHighlightAmount(double amount) {
    highlight_ = amount;
    update();
}

// Text, image and accessory are kept; only selection state and highlight are cleared, with no
// fade.
void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
    delete fade_;
    fade_ = nullptr;
    highlight_ = 0;
    update();
}

void TableViewCell::setSeparatorVisible(bool visible) {
    separator_->setVisible(visible);
    separator_->raise();
}

void TableViewCell::layoutParts() {
    // With an accessory, the content view is 33 px narrower than the cell.
    const int accessory = accessory_ == Accessory::None ? 0 : kAccessoryWidth;
    contentView_->setGeometry(0, 0, width() - accessory, height());
    // Inset 15 px on the left and flush with the right edge; it is raised so that content view
    // widgets never cover it.
    separator_->setGeometry(kMargin, height() - 1, width() - kMargin, 1);
    separator_->raise();
}

void TableViewCell::resizeEvent(QResizeEvent*) { layoutParts(); }

void TableViewCell::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // Widgets an owner adds straight onto the cell still lie under the separator.
    if (event->added() && separator_ && event->child() != separator_) separator_->raise();
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (background_.alpha() > 0) painter.fillRect(rect(), background_);
    // With SelectionStyle::None, a selected row shows no grey at all.
    if (selectionStyle_ == SelectionStyle::Gray && highlight_ > 0) {
        QColor grey = kHighlightColor;
        grey.setAlphaF(static_cast<float>(highlight_));
        painter.fillRect(rect(), grey);
    }
    int textLeft = kMargin;
    if (!image_.isNull()) {
        QSizeF size = image_.deviceIndependentSize();
        // The image fits within a square of side height minus 4 and is never enlarged. For
        // example, an 80x40 image in a 44 px row is drawn at 40x20.
        size.scale(size.boundedTo(QSizeF(height() - 4, height() - 4)), Qt::KeepAspectRatio);
        const QRectF target(kMargin, (height() - size.height()) / 2, size.width(), size.height());
        painter.drawPixmap(target, image_, image_.rect());
        textLeft = static_cast<int>(target.right()) + kMargin;
    }
    // With an accessory, this is width minus 41, so a 320 px cell gives 279. Without one, it gives
    // 305.
    const int right = width() - kMargin - (accessory_ == Accessory::None ? 0 : kAccessoryWidth - kMargin + 8);
    if (!text_.isEmpty()) {
        painter.setFont(textFont_);
        painter.setPen(textColor_);
        const QRect box(textLeft, 0, right - textLeft, height());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(textFont_).elidedText(text_, Qt::ElideRight, box.width()));
    }
    if (accessory_ == Accessory::DisclosureIndicator) {
        // A thin chevron, as the phone draws it.
        const double x = width() - kMargin - 8, y = height() / 2.0;
        QPainterPath chevron;
        chevron.moveTo(x, y - 6.5);
        chevron.lineTo(x + 6.5, y);
        chevron.lineTo(x, y + 6.5);
        painter.setPen(QPen(kChevronColor, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawPath(chevron);
    }
}

}  // namespace tolvane::toolkit
