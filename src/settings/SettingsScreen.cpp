/*
 * Backs the settings list, a grouped table screen whose single section always has kRowCount rows,
 * each row's image and label looked up by static switches on Row. The table asks for sections,
 * rows, cells and heights through the overrides here. A tap first deselects the row, then switches
 * on the same Row value to rate in the store, send the feedback mail or push a page. isRow guards
 * every cast from a table index to Row, and every push or pop goes through a navigation controller
 * that may be absent.
 */
#include "settings/SettingsScreen.h"

#include "settings/AboutScreen.h"
#include "settings/FeedbackMail.h"
#include "settings/MoreAppsScreen.h"
#include "settings/StoreReview.h"
#include "toolkit/Images.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "toolkit/TableViewCell.h"
#include "ui/BarItems.h"

namespace tolvane::settings {

namespace {

// Valid table indices are 0 to kRowCount - 1; with kRowCount 4, row 4 or -1 is rejected before any
// cast to Row.
bool isRow(int index) { return index >= 0 && index < SettingsScreen::kRowCount; }

}  // namespace

SettingsScreen::SettingsScreen(QObject* parent) : ui::TableScreen(toolkit::TableView::Style::Grouped, parent) {}

QString SettingsScreen::imageName(Row row) {
    switch (row) {
    case Row::Rate: return QStringLiteral("rate");
    case Row::Feedback: return QStringLiteral("feedback");
    case Row::About: return QStringLiteral("about_us");
    case Row::Help: return QStringLiteral("help");
    }
    // Reached only for a value outside the enumerators, which then gets no image name.
    return {};
}

QString SettingsScreen::text(Row row) {
    switch (row) {
    case Row::Rate: return tr("为本软件评分");
    case Row::Feedback: return tr("意见反馈");
    case Row::About: return tr("关于我们");
    case Row::Help: return tr("帮助");
    }
    return {};
}

void SettingsScreen::viewDidLoad() {
    ui::TableScreen::viewDidLoad();
    ui::setTitle(navigationItem(), tr("设置"));
    // The back item calls popBack, which does nothing when the screen is not in a navigation
    // stack.
    navigationItem().setLeftItem(ui::backBarButtonItemWithTitle(tr("返回"), [this] { popBack(); }));
    // The grouped list's own grey, and no gap above the first section but the section's.
    tableView_->setBackgroundColor(toolkit::rgb(0xEFEFF4));
    auto* header = new QWidget;
    header->resize(320, 0);
    tableView_->setTableHeaderView(header);
}

void SettingsScreen::popBack() {
    if (toolkit::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

int SettingsScreen::numberOfSectionsInTableView(toolkit::TableView&) { return 1; }

int SettingsScreen::numberOfRowsInSection(toolkit::TableView&, int) { return kRowCount; }

toolkit::TableViewCell* SettingsScreen::cellForRowAtIndexPath(toolkit::TableView& table,
                                                              const toolkit::IndexPath& path) {
    const QString identifier = QStringLiteral("Cell");
    toolkit::TableViewCell* cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = new toolkit::TableViewCell(identifier);
    // A reused cell may still carry an earlier row's text and image, so an out-of-range row clears
    // both rather than leaving them.
    if (!isRow(path.row)) {
        cell->setText({});
        cell->setImage({});
        return cell;
    }
    const auto row = static_cast<Row>(path.row);
    cell->setImage(toolkit::imageNamed(imageName(row)));
    cell->setText(text(row));
    return cell;
}

int SettingsScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 44; }

void SettingsScreen::didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    // Deselected before the range check, so even an out-of-range tap leaves no row highlighted.
    table.deselectRow(path, true);
    if (!isRow(path.row)) return;
    switch (static_cast<Row>(path.row)) {
    case Row::Rate: rate(); break;
    case Row::Feedback: sendFeedback(); break;
    case Row::About: openAbout(); break;
    case Row::Help: openHelp(); break;
    }
}

void SettingsScreen::rate() { StoreReview::open(); }

void SettingsScreen::sendFeedback() { FeedbackMail::send(); }

void SettingsScreen::openAbout() {
    if (toolkit::NavigationController* navigation = navigationController())
        navigation->pushViewController(new AboutScreen, true);
}

void SettingsScreen::openHelp() {
    // Help reuses the about page with its title changed; when there is no navigation controller
    // nothing takes ownership of the page, so it is deleted here.
    auto* page = new AboutScreen;
    page->setTitle(tr("帮助"));
    if (toolkit::NavigationController* navigation = navigationController())
        navigation->pushViewController(page, true);
    else
        delete page;
}

void SettingsScreen::openMoreApps() {
    if (toolkit::NavigationController* navigation = navigationController())
        navigation->pushViewController(new MoreAppsScreen, true);
}

}  // namespace tolvane::settings
