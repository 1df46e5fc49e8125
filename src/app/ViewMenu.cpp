/*
 * Serves a one-section table of three rows from kRows, each a title and the PeriodKind it stands
 * for, and passes the chosen kind to onChoice. Titles are only marked for translation here and are
 * translated when a cell is built, so a change of language shows on the next reload.
 */
#include "app/ViewMenu.h"

#include <QCoreApplication>
#include <iterator>

#include "toolkit/Images.h"
#include "toolkit/Style.h"
#include "toolkit/TableViewCell.h"

namespace tolvane::app {

namespace {

struct Row {
    const char* title;
    PeriodKind kind;
};
// The order here is the order on screen: row 0 is the week.
constexpr Row kRows[] = {{QT_TRANSLATE_NOOP("tolvane::app::ViewMenu", "按周显示"), PeriodKind::Week},
                         {QT_TRANSLATE_NOOP("tolvane::app::ViewMenu", "按月显示"), PeriodKind::Month},
                         {QT_TRANSLATE_NOOP("tolvane::app::ViewMenu", "设定日期"), PeriodKind::Day}};
constexpr int kRowCount = static_cast<int>(std::size(kRows));

// Guards the table's row index: a row out of range gets an empty title and no choice.
bool isRow(int row) { return row >= 0 && row < kRowCount; }

}  // namespace

int ViewMenu::numberOfRowsInSection(toolkit::TableView&, int) { return kRowCount; }

toolkit::TableViewCell* ViewMenu::cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    // Reuses a cell with the same identifier when the table has one; clearContentView drops
    // whatever its last use added.
    auto* cell = table.dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell) cell = new toolkit::TableViewCell(QStringLiteral("Cell"));
    cell->clearContentView();
    cell->setTextColor(toolkit::rgb(0x484850));
    cell->setImage(toolkit::imageNamed(QStringLiteral("celllogo")));
    cell->setText(isRow(path.row) ? QCoreApplication::translate("tolvane::app::ViewMenu", kRows[path.row].title)
                                  : QString());
    return cell;
}

int ViewMenu::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return kRowHeight; }

void ViewMenu::didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    // Deselected at once, so the menu keeps no highlighted row.
    table.deselectRow(path, true);
    // With no onChoice set, a selection only deselects.
    if (isRow(path.row) && onChoice) onChoice(kRows[path.row].kind);
}

}  // namespace tolvane::app
