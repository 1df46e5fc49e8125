#pragma once

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "toolkit/ActivityIndicator.h"
#include "toolkit/TableView.h"

namespace tolvane::ui {

class PullRefreshHeaderView;

// What the header asks of its owner. A member the owner does not override
// counts as not implemented: no trigger is reported, no load is running, and
// without a last-updated date the header shows no last-updated text.
class PullRefreshHeaderDelegate {
public:
    virtual ~PullRefreshHeaderDelegate() = default;
    virtual void refreshHeaderDidTriggerRefresh(PullRefreshHeaderView& /*view*/) {}
    virtual bool refreshHeaderDataSourceIsLoading(PullRefreshHeaderView& /*view*/) { return false; }
    virtual std::optional<QDateTime> refreshHeaderDataSourceLastUpdated(PullRefreshHeaderView& /*view*/) {
        return std::nullopt;
    }
};

// The view above a list's first row that the user pulls down to ask for a
// refresh. Its owner feeds it the list's scroll events; it holds the list open
// (top inset 60) while the owner loads.
class PullRefreshHeaderView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double arrowRotation READ arrowRotation WRITE setArrowRotation)
public:
    static constexpr int kPulling = 0;  // released now, it would refresh
    static constexpr int kNormal = 1;
    static constexpr int kLoading = 2;
    static constexpr double kTriggerDistance = 65;
    static constexpr double kLoadingInset = 60;

    explicit PullRefreshHeaderView(const QRect& frame,
                                   const QString& arrowImageName = QStringLiteral("refreshArrow.png"),
                                   const QColor& textColor = QColor(0x57, 0x6C, 0x89), QWidget* parent = nullptr);

    void setDelegate(PullRefreshHeaderDelegate* delegate) { delegate_ = delegate; }

    void setState(int state);
    int state() const { return state_; }

    void refreshLastUpdatedDate();

    void refreshScrollViewDidScroll(toolkit::TableView& scrollView);
    void refreshScrollViewDidEndDragging(toolkit::TableView& scrollView);
    void refreshScrollViewDataSourceDidFinishedLoading(toolkit::TableView& scrollView);

    QString statusText() const { return statusLabel_->text(); }
    QString lastUpdatedText() const { return lastUpdatedLabel_->text(); }
    // The last finished refresh (or the creation), seconds since 1970.
    double lastRefreshSeconds() const { return lastsecs_; }
    bool isArrowVisible() const { return arrowVisible_; }
    bool isSpinning() const { return activityView_->isAnimating(); }

    double arrowRotation() const { return arrowRotation_; }
    void setArrowRotation(double degrees);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool delegateIsLoading();

    int state_ = kNormal;
    QLabel* statusLabel_;
    QLabel* lastUpdatedLabel_;
    QPixmap arrowImage_;
    double arrowRotation_ = 0;
    bool arrowVisible_ = true;
    toolkit::ActivityIndicator* activityView_;
    double lastsecs_;
    PullRefreshHeaderDelegate* delegate_ = nullptr;
};

}  // namespace tolvane::ui
