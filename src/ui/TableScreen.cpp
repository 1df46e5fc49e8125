#include "ui/TableScreen.h"

#include <QTimer>

#include "toolkit/Display.h"

namespace tolvane::ui {

namespace {
const QString kCellIdentifier = QStringLiteral("CellIndentifier");
}

TableScreen::TableScreen(QObject* parent)
    : TableScreen(toolkit::TableView::Style::Plain, parent) {}

TableScreen::TableScreen(toolkit::TableView::Style style, QObject* parent)
    : Screen(parent), _styple(style) {}

toolkit::TableView* TableScreen::tableView() {
    view();
    return _tableView;
}

void TableScreen::viewDidLoad() {
    Screen::viewDidLoad();
    _tableView = new toolkit::TableView(_styple, view());
    _tableView->setGeometry(0, 0, 320, toolkit::Display::isTall() ? 548 : 460);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    _tableView->setBackgroundColor(Qt::white);
    _tableView->setShowsVerticalScrollIndicator(false);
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
    if (!cell) cell = new toolkit::TableViewCell(kCellIdentifier);
    cell->setText(QString::number(indexPath.row));
    cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::Gray);
    return cell;
}

int TableScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 45; }

void TableScreen::didSelectRowAtIndexPath(toolkit::TableView& tableView,
                                                        const toolkit::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
}

// ---- refresh header and load-more footer -------------------------------------

void TableScreen::addRefreshTableHeaderView() {
    if (refreshHeaderView) return;
    toolkit::TableView* table = tableView();
    // Just above the first row, as tall as the table so that a long pull shows no gap.
    const QRect frame(0, -table->height(), table->width(), table->height());
    refreshHeaderView = new PullRefreshHeaderView(frame);
    refreshHeaderView->setDelegate(this);
    table->addContentSubview(refreshHeaderView, frame);
    refreshHeaderView->refreshLastUpdatedDate();
}

void TableScreen::addGetMoreFootView() {
    if (_loadMoreFooterView) return;
    toolkit::TableView* table = tableView();
    const QRect frame(0, table->contentSize().height(), table->width(), table->height());
    _loadMoreFooterView = new LoadMoreFooterView(frame);
    _loadMoreFooterView->setDelegate(this);
    table->addContentSubview(_loadMoreFooterView, frame);
}

void TableScreen::scrollViewDidScroll(toolkit::TableView& tableView) {
    if (refreshHeaderView) refreshHeaderView->refreshScrollViewDidScroll(tableView);
    if (_loadMoreFooterView) _loadMoreFooterView->loadMoreScrollViewDidScroll(tableView);
}

void TableScreen::scrollViewDidEndDragging(toolkit::TableView& tableView, bool) {
    if (refreshHeaderView) refreshHeaderView->refreshScrollViewDidEndDragging(tableView);
    if (_loadMoreFooterView) _loadMoreFooterView->loadMoreScrollViewDidEndDragging(tableView);
}

void TableScreen::refreshHeaderDidTriggerRefresh(PullRefreshHeaderView&) {
    reloadTableViewDataSource();
    QTimer::singleShot(refreshDelay_, this, [this] { doneLoadingTableViewData(); });
}

bool TableScreen::refreshHeaderDataSourceIsLoading(PullRefreshHeaderView&) { return _moreloading; }

std::optional<QDateTime> TableScreen::refreshHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {
    return QDateTime::currentDateTime();
}

void TableScreen::loadMoreTableFooterDidTriggerRefresh(LoadMoreFooterView&) {
    reloadMoreTableViewDataSource();
    QTimer::singleShot(moreDelay_, this, [this] { doneLoadingMoreTableViewData(); });
}

bool TableScreen::loadMoreTableFooterDataSourceIsLoading(LoadMoreFooterView&) { return _moreloading; }

void TableScreen::reloadTableViewDataSource() { _moreloading = true; }

void TableScreen::doneLoadingTableViewData() {
    _moreloading = false;
    if (refreshHeaderView) refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*_tableView);
}

void TableScreen::reloadMoreTableViewDataSource() { _moreloading = true; }

void TableScreen::doneLoadingMoreTableViewData() {
    _moreloading = false;
    if (_loadMoreFooterView) _loadMoreFooterView->loadMoreScrollViewDataSourceDidFinishedLoading(*_tableView);
}

}  // namespace tolvane::ui
