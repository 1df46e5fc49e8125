/*
 * Keeps a list of two recommended entries built from the bundle's store facts and answers the
 * table's questions about them. viewDidLoad() hides the table, so none of those answers reach the
 * screen.
 */
#include "settings/MoreAppsScreen.h"

#include "platform/BundleFacts.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableViewCell.h"
#include "ui/BarItems.h"
#include "ui/ViewHelpers.h"

namespace tolvane::settings {

MoreAppsScreen::MoreAppsScreen(QObject* parent) : ui::TableScreen(toolkit::TableView::Style::Grouped, parent) {
    // Both faces of this program, at its own store page.
    const platform::BundleFacts facts = platform::BundleFacts::current();
    // Both entries share this one page, with the store host and id filled into the path.
    const QString page = QStringLiteral("https://%1/app/id%2?mt=8")
                             .arg(QString::fromStdString(facts.storeHost()), QString::fromStdString(facts.storeId()));
    apps_ = {
        {tr("Tolvane"), tr("每半小时记一笔，看清时间的去向"), QStringLiteral("icon.png"), page},
        {tr("Tolvane 命令行"), tr("在终端里记录和查看同一本时间账"), QStringLiteral("tolvane.png"), page},
    };
}

void MoreAppsScreen::viewDidLoad() {
    ui::TableScreen::viewDidLoad();
    ui::setTitle(navigationItem(), tr("更多应用"));
    ui::ViewHelpers::setBackgroundColor(view(), Qt::white);
    navigationItem().setLeftItem(ui::backBarButtonItemWithTitle(tr("返回"), [this] { popBack(); }));
    // Hidden after the title and back item are set, so the back button still works while no row
    // shows.
    tableView_->hide();
}

void MoreAppsScreen::popBack() {
    if (toolkit::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

// Every section reports all entries.
int MoreAppsScreen::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(apps_.size()); }

toolkit::TableViewCell* MoreAppsScreen::cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath&) {
    const QString identifier = QStringLiteral("CellIndentifier");
    toolkit::TableViewCell* cell = table.dequeueReusableCell(identifier);
    if (!cell) cell = new toolkit::TableViewCell(identifier);
    cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::Gray);
    // A reused cell is emptied and nothing is added to it, so every row would be blank.
    cell->clearContentView();
    return cell;
}

int MoreAppsScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 75; }

void MoreAppsScreen::didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    // Selecting only removes the highlight, with animation; no link is opened.
    table.deselectRow(path, true);
}

}  // namespace tolvane::settings
