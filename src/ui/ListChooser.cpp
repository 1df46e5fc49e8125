/*
 * Shows the public items vector as a plain table of 44-high, one-line rows, and acts as that
 * table's data source and delegate. The table is created in viewDidLoad and kept below kTableTop
 * by a resize filter on the view. Choosing a row hands a copy of the item and the tag to the
 * delegate, then pops the screen.
 */
#include "ui/ListChooser.h"

#include <QEvent>

#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"

namespace tolvane::ui {

namespace {
const QString kCellIdentifier = QStringLiteral("ListChooserCell");
}

ListChooser::ListChooser(QObject* parent) : Screen(parent) {}

toolkit::TableView* ListChooser::tableView() {
    view();
    return table_;
}

void ListChooser::viewDidLoad() {
    Screen::viewDidLoad();
    table_ = new toolkit::TableView(toolkit::TableView::Style::Plain, view());
    table_->setDataSource(this);
    table_->setDelegate(this);
    // The table runs from below the bars to the bottom of the view, whatever
    // height the view is given when it is placed.
    view()->installEventFilter(this);
    // The filter only reacts to later resizes, so the first geometry is set here; for example, a
    // view 480 high gives a table 416 high at y 64.
    table_->setGeometry(0, kTableTop, 320, view()->height() - kTableTop);
}

bool ListChooser::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the view itself refit the table; every event still goes on to Screen's
    // filter.
    if (watched == view() && event->type() == QEvent::Resize && table_)
        table_->setGeometry(0, kTableTop, 320, view()->height() - kTableTop);
    return Screen::eventFilter(watched, event);
}

int ListChooser::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(items.size()); }

toolkit::TableViewCell* ListChooser::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                           const toolkit::IndexPath& indexPath) {
    // All rows share one reuse identifier; a new cell is made only when the table has none to hand
    // back.
    toolkit::TableViewCell* cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = new toolkit::TableViewCell(kCellIdentifier);
    // items.at throws for a row past the end, so items must not shrink while the table still shows
    // the old row count.
    const ListItem& item = items.at(static_cast<std::size_t>(indexPath.row));
    cell->setText(toolkit::text(item.name));
    cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
    return cell;
}

int ListChooser::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 44; }

void ListChooser::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // A copy: the delegate may well change the list it was chosen from.
    const ListItem item = items.at(static_cast<std::size_t>(indexPath.row));
    // Without a delegate the choice is dropped, but the screen still pops.
    if (delegate_) delegate_->listChooserDidChoose(item, tag);
    if (toolkit::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace tolvane::ui
