#pragma once

#include <chrono>

#include "toolkit/TableView.h"
#include "ui/LoadMoreFooterView.h"
#include "ui/PullRefreshHeaderView.h"
#include "ui/Screen.h"

namespace tolvane::ui {

// A screen that is a full-screen table: 548 points high on the tall display,
// 460 on the short one. It is the table's data source and delegate with a
// default of 20 rows of 45 points labelled "0" to "19"; screens override the
// data-source and delegate members for their own rows (and keep their rows
// themselves). Optional pull-to-refresh header and load-more footer; their
// loads here only wait (2 s, 3 s) — screens override the four cycle steps.
class TableScreen : public Screen,
                    public toolkit::TableViewDataSource,
                    public toolkit::TableViewDelegate,
                    public PullRefreshHeaderDelegate,
                    public LoadMoreFooterDelegate {
    Q_OBJECT
public:
    explicit TableScreen(QObject* parent = nullptr);
    explicit TableScreen(toolkit::TableView::Style style, QObject* parent = nullptr);

    // The table (builds the view on first use).
    toolkit::TableView* tableView();
    PullRefreshHeaderView* refreshHeader() const { return refreshHeader_; }
    LoadMoreFooterView* loadMoreFooter() const { return loadMoreFooter_; }
    bool isLoading() const { return loading_; }

    // Each installs its widget once; a second call does nothing.
    void addRefreshHeader();
    void addLoadMoreFooter();

    // How long the refresh and load-more cycles last before they are done.
    void setLoadingDelays(std::chrono::milliseconds refresh, std::chrono::milliseconds more);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    int heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void scrollViewDidScroll(toolkit::TableView& tableView) override;
    void scrollViewDidEndDragging(toolkit::TableView& tableView, bool willDecelerate) override;

    void refreshHeaderDidTriggerRefresh(PullRefreshHeaderView& view) override;
    bool refreshHeaderDataSourceIsLoading(PullRefreshHeaderView& view) override;
    std::optional<QDateTime> refreshHeaderDataSourceLastUpdated(PullRefreshHeaderView& view) override;
    void loadMoreTableFooterDidTriggerRefresh(LoadMoreFooterView& view) override;
    bool loadMoreTableFooterDataSourceIsLoading(LoadMoreFooterView& view) override;

protected:
    void viewDidLoad() override;

    // The steps of the two cycles; a screen that loads overrides them.
    virtual void startRefresh();
    virtual void finishRefresh();
    virtual void startLoadingMore();
    virtual void finishLoadingMore();

    // True while a refresh or a load-more runs.
    bool loading_ = false;
    toolkit::TableView::Style style_;
    toolkit::TableView* tableView_ = nullptr;
    LoadMoreFooterView* loadMoreFooter_ = nullptr;
    PullRefreshHeaderView* refreshHeader_ = nullptr;

private:
    std::chrono::milliseconds refreshDelay_{2000};
    std::chrono::milliseconds moreDelay_{3000};
};

}  // namespace tolvane::ui
