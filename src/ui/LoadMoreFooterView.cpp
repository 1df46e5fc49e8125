/*
 * A footer under the list's last row, driven by the owner through three scroll calls. While
 * dragging near the end it is moved to the content's end and shown. Releasing past the end reports
 * a trigger, switches to loading and adds a bottom inset. The owner's finished call removes the
 * inset and hides the footer again. A delegate that reports a load in progress blocks both showing
 * and triggering.
 */
#include "ui/LoadMoreFooterView.h"

#include <QGraphicsDropShadowEffect>

#include "toolkit/Style.h"
#include "ui/ViewHelpers.h"

namespace tolvane::ui {

LoadMoreFooterView::LoadMoreFooterView(const QRect& frame, QWidget* parent)
    : QWidget(parent), statusLabel_(new QLabel(this)), activityView_(new toolkit::ActivityIndicator(this)) {
    statusLabel_->setFont(toolkit::systemFont(15, true));
    statusLabel_->setAlignment(Qt::AlignCenter);
    ViewHelpers::setTextColor(statusLabel_, toolkit::rgb(0x576C89));
    auto* shadow = new QGraphicsDropShadowEffect(statusLabel_);
    shadow->setBlurRadius(0);
    shadow->setOffset(0, 1);
    shadow->setColor(toolkit::rgb(0xFFFFFF, 0.9));
    statusLabel_->setGraphicsEffect(shadow);
    setGeometry(frame);
    setState(kNormal);
    // Out of sight until the user drags past the last row.
    hide();
}

void LoadMoreFooterView::resizeEvent(QResizeEvent*) {
    // The label spans the full width, 20 below the top; the 20 by 20 spinner sits over it at x 50.
    statusLabel_->setGeometry(0, 20, width(), 20);
    activityView_->setGeometry(50, 20, 20, 20);
}

bool LoadMoreFooterView::delegateIsLoading() {
    return delegate_ && delegate_->loadMoreTableFooterDataSourceIsLoading(*this);
}

void LoadMoreFooterView::setState(int state) {
    // Unknown values leave the label and spinner as they are, but are still stored in state_.
    switch (state) {
    case kNormal:
        statusLabel_->setText(tr("加载更多..."));
        statusLabel_->show();
        activityView_->stopAnimating();
        break;
    case kLoading:
        statusLabel_->setText(tr("加载中..."));
        activityView_->startAnimating();
        break;
    default: break;
    }
    state_ = state;
}

void LoadMoreFooterView::loadMoreScrollViewDidScroll(toolkit::TableView& scrollView) {
    const double y = scrollView.contentOffset();
    // Nothing happens at or above the top, while loading, or while the list moves without a finger
    // on it.
    if (y <= 0 || state_ == kLoading || !scrollView.isDragging()) return;
    const int contentHeight = scrollView.contentSize().height();
    // Shown only when the offset lies within the last view-height of content: with content 1000
    // high in a view 480 high, offsets between 520 and 1000.
    if (state_ == kNormal && y < contentHeight && y > contentHeight - scrollView.height() && !delegateIsLoading()) {
        scrollView.setContentSubviewFrame(this, QRect(QPoint(0, contentHeight), size()));
        show();
    }
    // While dragging outside a load, any bottom inset left over is cleared.
    if (scrollView.contentInset().bottom != 0) scrollView.setContentInset({});
}

void LoadMoreFooterView::loadMoreScrollViewDidEndDragging(toolkit::TableView& scrollView) {
    const double y = scrollView.contentOffset();
    // Only a release past the end triggers; with content 1000 and a view 480 high, that is an
    // offset above 520.
    if (y <= 0 || y <= scrollView.contentSize().height() - scrollView.height() || delegateIsLoading()) return;
    if (delegate_) delegate_->loadMoreTableFooterDidTriggerRefresh(*this);
    setState(kLoading);
    // The 60 bottom inset keeps the footer in view below the rows until the owner reports the load
    // finished.
    scrollView.setContentInset({0, kLoadingInset}, 0.2);
}

void LoadMoreFooterView::loadMoreScrollViewDataSourceDidFinishedLoading(toolkit::TableView& scrollView) {
    scrollView.setContentInset({}, 0.3);
    setState(kNormal);
    hide();
}

}  // namespace tolvane::ui
