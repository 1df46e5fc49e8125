/*
 * A header above the list's first row, driven by the owner's scroll calls through three states. It
 * is normal at rest, pulling once dragged more than 65 above the top, and loading after a release
 * there; a top inset holds it open until the owner reports the load finished. setState changes the
 * status text, turns the painted arrow by animating the arrowRotation property, and swaps the
 * arrow for the spinner. Each scroll also rewrites the last-updated text from the delegate's date
 * and lastsecs_.
 */
#include "ui/PullRefreshHeaderView.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <algorithm>

#include "toolkit/Animation.h"
#include "toolkit/Images.h"
#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::ui {

namespace {

constexpr double kFlipSeconds = 0.18;

// A centred label with an unblurred, mostly opaque white shadow one pixel below the text.
QLabel* makeLabel(QWidget* parent, const QFont& font, const QColor& color) {
    QLabel* label = ViewHelpers::label(parent, QRect(), color, font, Qt::AlignCenter);
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 1);
    shadow->setColor(toolkit::rgb(0xFFFFFF, 0.9));
    label->setGraphicsEffect(shadow);
    return label;
}

double nowSeconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

PullRefreshHeaderView::PullRefreshHeaderView(const QRect& frame, const QString& arrowImageName, const QColor& textColor,
                                             QWidget* parent)
    : QWidget(parent)
    , statusLabel_(makeLabel(this, toolkit::systemFont(13, true), textColor))
    , lastUpdatedLabel_(makeLabel(this, toolkit::systemFont(12), textColor))
    , arrowImage_(toolkit::imageNamed(arrowImageName))
    , activityView_(new toolkit::ActivityIndicator(this))
    , lastsecs_(nowSeconds()) {
    setGeometry(frame);
    setState(kNormal);
}

void PullRefreshHeaderView::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    lastUpdatedLabel_->setGeometry(0, h - 30, w, 20);
    statusLabel_->setGeometry(0, h - 48, w, 20);
    activityView_->setGeometry(25, h - 38, 20, 20);
}

void PullRefreshHeaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toolkit::rgb(0xE6E6E6));
    // The background is always painted; the arrow only while visible and when its image has
    // loaded.
    if (!arrowVisible_ || arrowImage_.isNull()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The arrow is scaled to fit a 30 by 55 box near the bottom and rotated about the box's
    // centre, so 180 degrees turns it over in place.
    const QRectF box(25, height() - 65, 30, 55);
    QSizeF size = arrowImage_.deviceIndependentSize();
    size.scale(box.size(), Qt::KeepAspectRatio);
    painter.translate(box.center());
    painter.rotate(arrowRotation_);
    painter.drawPixmap(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), arrowImage_, arrowImage_.rect());
}

void PullRefreshHeaderView::setArrowRotation(double degrees) {
    arrowRotation_ = degrees;
    update();
}

bool PullRefreshHeaderView::delegateIsLoading() {
    return delegate_ && delegate_->refreshHeaderDataSourceIsLoading(*this);
}

void PullRefreshHeaderView::setState(int state) {
    switch (state) {
    case kPulling:
        statusLabel_->setText(tr("松开刷新..."));
        // The animation writes arrowRotation through setArrowRotation, which repaints at each
        // step.
        toolkit::Animation::animate(this, "arrowRotation", 180.0, kFlipSeconds);
        break;
    case kNormal:
        // The arrow turns back smoothly only when leaving pulling; after loading, or at
        // construction, it is set straight at once.
        if (state_ == kPulling)
            toolkit::Animation::animate(this, "arrowRotation", 0.0, kFlipSeconds);
        else
            setArrowRotation(0);
        statusLabel_->setText(tr("下拉刷新..."));
        activityView_->stopAnimating();
        arrowVisible_ = true;
        update();
        break;
    case kLoading:
        statusLabel_->setText(tr("加载中..."));
        activityView_->startAnimating();
        arrowVisible_ = false;
        update();
        break;
    default: break;
    }
    // state_ is assigned after the switch, so the kNormal case can still see the state it leaves.
    state_ = state;
}

void PullRefreshHeaderView::refreshLastUpdatedDate() {
    const std::optional<QDateTime> date =
        delegate_ ? delegate_->refreshHeaderDataSourceLastUpdated(*this) : std::optional<QDateTime>();
    if (!date) {
        lastUpdatedLabel_->clear();
        return;
    }
    const double t = static_cast<double>(date->toMSecsSinceEpoch()) / 1000.0;
    // Only a date later than lastsecs_ rewrites the text; otherwise the label keeps what it had.
    if (t <= lastsecs_) return;
    // Whole minutes, then whole days of 1440 minutes. For example, 90000 seconds give 1500 minutes
    // and 1 day, which picks the one-day text. Days are checked first, then under 1 minute, then
    // under 60 minutes, and otherwise hours as minutes / 60.
    const long long minutes = static_cast<long long>(t - lastsecs_) / 60;
    const long long days = minutes / 1440;
    QString text;
    if (days == 1)
        text = tr("上次更新: 昨天");
    else if (days == 2)
        text = tr("上次更新: 前天");
    else if (days >= 3)
        text = tr("上次更新: %1天前").arg(days);
    else if (minutes < 1)
        text = tr("刚刚更新");
    else if (minutes < 60)
        text = tr("上次更新: %1分钟前").arg(minutes);
    else
        text = tr("上次更新: %1小时前").arg(minutes / 60);
    lastUpdatedLabel_->setText(text);
}

void PullRefreshHeaderView::refreshScrollViewDidScroll(toolkit::TableView& scrollView) {
    refreshLastUpdatedDate();
    const double y = scrollView.contentOffset();
    if (state_ == kLoading) {
        // Keep the header in view while it loads, but never push the rows down further.
        scrollView.setContentInset({std::min(std::max(-y, 0.0), kLoadingInset), 0});
        return;
    }
    // Pulling and normal switch only while a finger drags the list.
    if (!scrollView.isDragging()) return;
    const bool loading = delegateIsLoading();
    // Between 0 and -65 a pull turns back to normal, and beyond -65 normal turns to pulling;
    // neither happens while the delegate reports a load.
    if (state_ == kPulling && y > -kTriggerDistance && y < 0 && !loading)
        setState(kNormal);
    else if (state_ == kNormal && y < -kTriggerDistance && !loading)
        setState(kPulling);
    if (scrollView.contentInset().top != 0) scrollView.setContentInset({});
}

void PullRefreshHeaderView::refreshScrollViewDidEndDragging(toolkit::TableView& scrollView) {
    // Whatever state_ is, only a release at least 65 above the top triggers: -70 does, -50 does
    // not.
    if (scrollView.contentOffset() > -kTriggerDistance || delegateIsLoading()) return;
    if (delegate_) delegate_->refreshHeaderDidTriggerRefresh(*this);
    setState(kLoading);
    scrollView.setContentInset({kLoadingInset, 0}, 0.2);
}

void PullRefreshHeaderView::refreshScrollViewDataSourceDidFinishedLoading(toolkit::TableView& scrollView) {
    scrollView.setContentInset({}, 0.3);
    setState(kNormal);
    // The finish time becomes the base for later last-updated texts.
    lastsecs_ = nowSeconds();
}

}  // namespace tolvane::ui
