#pragma once

#include <QLabel>
#include <QWidget>

#include "toolkit/ActivityIndicator.h"
#include "toolkit/TableView.h"

namespace tolvane::ui {

class LoadMoreFooterView;

// What the footer asks of its owner; members not overridden count as not
// implemented (no trigger reported, no load running).
class LoadMoreFooterDelegate {
public:
    virtual ~LoadMoreFooterDelegate() = default;
    virtual void loadMoreTableFooterDidTriggerRefresh(LoadMoreFooterView& /*view*/) {}
    virtual bool loadMoreTableFooterDataSourceIsLoading(LoadMoreFooterView& /*view*/) { return false; }
};

// The view below a list's last row that appears when the user drags past the
// bottom; releasing there asks the owner for more rows, and the list is held
// open (bottom inset 60) while they load. It must be one of the list's content
// subviews (TableView::addContentSubview) so that it can follow the content's end.
class LoadMoreFooterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNormal = 1;
    static constexpr int kLoading = 2;
    static constexpr double kLoadingInset = 60;

    explicit LoadMoreFooterView(const QRect& frame, QWidget* parent = nullptr);

    void setDelegate(LoadMoreFooterDelegate* delegate) { delegate_ = delegate; }

    void setState(int state);
    int state() const { return state_; }

    void loadMoreScrollViewDidScroll(toolkit::TableView& scrollView);
    void loadMoreScrollViewDidEndDragging(toolkit::TableView& scrollView);
    void loadMoreScrollViewDataSourceDidFinishedLoading(toolkit::TableView& scrollView);

    QString statusText() const { return statusLabel_->text(); }
    bool isSpinning() const { return activityView_->isAnimating(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool delegateIsLoading();

    int state_ = kNormal;
    QLabel* statusLabel_;
    toolkit::ActivityIndicator* activityView_;
    LoadMoreFooterDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::ui
