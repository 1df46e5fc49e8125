#pragma once

#include <functional>

#include "toolkit/TableView.h"

namespace tolvane::app {

// What the main screen shows: one day, or a week or a month as a grid.
enum class PeriodKind { Day, Week, Month };

// The view menu that drops from the main screen's title: a week, a month or
// one day to look at. It serves its own small table and says what was chosen.
class ViewMenu : public toolkit::TableViewDataSource, public toolkit::TableViewDelegate {
public:
    static constexpr int kRowHeight = 45;

    // A week and a month are chosen on a wheel next; a day on the day chooser.
    std::function<void(PeriodKind)> onChoice;

    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    void didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
};

}  // namespace tolvane::app
