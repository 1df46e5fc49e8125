#include "ui/TableScreen.h"

#include <QTimer>

#include "toolkit/Display.h"

namespace tolvane::ui {

namespace {
// One identifier for every default row, so any of them can be reused for any index.
const QString kCellIdentifier = QStringLiteral("TableScreenCell");
}

// Defaults to the plain table style.
TableScreen::TableScreen(QObject* parent) : TableScreen(toolkit::TableView::Style::Plain, parent) {}

TableScreen::TableScreen(toolkit::TableView::Style style, QObject* parent) : Screen(parent), style_(style) {}

toolkit::TableView* TableScreen::tableView() {
    // Called only for its side effect: building the view also builds tableView_, which would
    // otherwise still be null.
    view();
    return tableView_;
}

void TableScreen::viewDidLoad() {
    Screen::viewDidLoad();
    tableView_ = new toolkit::TableView(style_, view());
    // Fixed size, 320 wide, and 548 or 460 high depending on the display.
    tableView_->setGeometry(0, 0, 320, toolkit::Display::isTall() ? 548 : 460);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->setBackgroundColor(Qt::white);
    tableView_->setShowsVerticalScrollIndicator(false);
}

void TableScreen::setLoadingDelays(std::chrono::milliseconds refresh, std::chrono::milliseconds more) {
    refreshDelay_ = refresh;
    moreDelay_ = more;
}

// ---- the default rows --------------------------------------------------------

int TableScreen::numberOfRowsInSection(toolkit::TableView&, int) { return 20; }

toolkit::TableViewCell* TableScreen::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                           const toolkit::IndexPath& indexPath) {
    toolkit::TableViewCell* cell = tableView.dequeueReusableCell(kCellIdentifier);
    // A new cell is made only when the table has none to hand back.
    if (!cell) cell = new toolkit::TableViewCell(kCellIdentifier);
    // The row number is the label text, so rows read "0" to "19".
    cell->setText(QString::number(indexPath.row));
    cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::Gray);
    return cell;
}

int TableScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 45; }

void TableScreen::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    // Clears the selection straight away, so a tapped row only flashes its gray highlight.
    tableView.deselectRow(indexPath, true);
}

// ---- refresh header and load-more footer -------------------------------------

void TableScreen::addRefreshHeader() {
    // Guarded so that a second call leaves the first header in place.
    if (refreshHeader_) return;
    toolkit::TableView* table = tableView();
    // Just above the first row, as tall as the table so that a long pull shows no gap.
    const QRect frame(0, -table->height(), table->width(), table->height());
    refreshHeader_ = new PullRefreshHeaderView(frame);
    refreshHeader_->setDelegate(this);
    table->addContentSubview(refreshHeader_, frame);
    refreshHeader_->refreshLastUpdatedDate();
}

void TableScreen::addLoadMoreFooter() {
    if (loadMoreFooter_) return;
    toolkit::TableView* table = tableView();
    // Computed once, here, from the content height at that moment. If the content is 900 high, the
    // footer starts at y 900, just below the last row.
    const QRect frame(0, table->contentSize().height(), table->width(), table->height());
    loadMoreFooter_ = new LoadMoreFooterView(frame);
    loadMoreFooter_->setDelegate(this);
    table->addContentSubview(loadMoreFooter_, frame);
}

void TableScreen::scrollViewDidScroll(toolkit::TableView& tableView) {
    // Each widget reads the table's offset to decide what to show; an absent widget is skipped.
    if (refreshHeader_) refreshHeader_->refreshScrollViewDidScroll(tableView);
    if (loadMoreFooter_) loadMoreFooter_->loadMoreScrollViewDidScroll(tableView);
}

void TableScreen::scrollViewDidEndDragging(toolkit::TableView& tableView, bool) {
    if (refreshHeader_) refreshHeader_->refreshScrollViewDidEndDragging(tableView);
    if (loadMoreFooter_) loadMoreFooter_->loadMoreScrollViewDidEndDragging(tableView);
}

void TableScreen::refreshHeaderDidTriggerRefresh(PullRefreshHeaderView&) {
    startRefresh();
    // The timer is tied to the screen, so the finish step is dropped if the screen is destroyed
    // first. The default wait is 2 seconds.
    QTimer::singleShot(refreshDelay_, this, [this] { finishRefresh(); });
}

bool TableScreen::refreshHeaderDataSourceIsLoading(PullRefreshHeaderView&) { return loading_; }

std::optional<QDateTime> TableScreen::refreshHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {
    // Reports the current time whenever asked, not the time of the last finished load.
    return QDateTime::currentDateTime();
}

void TableScreen::loadMoreTableFooterDidTriggerRefresh(LoadMoreFooterView&) {
    startLoadingMore();
    // Default wait is 3 seconds; the finish step is dropped with the screen.
    QTimer::singleShot(moreDelay_, this, [this] { finishLoadingMore(); });
}

bool TableScreen::loadMoreTableFooterDataSourceIsLoading(LoadMoreFooterView&) { return loading_; }

void TableScreen::startRefresh() { loading_ = true; }

void TableScreen::finishRefresh() {
    loading_ = false;
    // The flag is cleared first, so the header's check sees that loading has ended when it settles
    // back.
    if (refreshHeader_) refreshHeader_->refreshScrollViewDataSourceDidFinishedLoading(*tableView_);
}

void TableScreen::startLoadingMore() { loading_ = true; }

void TableScreen::finishLoadingMore() {
    loading_ = false;
    // Same order as finishRefresh, for the footer.
    if (loadMoreFooter_) loadMoreFooter_->loadMoreScrollViewDataSourceDidFinishedLoading(*tableView_);
}

}  // namespace tolvane::ui
