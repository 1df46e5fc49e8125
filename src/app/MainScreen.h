#pragma once

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/SideMenu.h"
#include "app/ViewMenu.h"
#include "model/Calendar.h"
#include "model/SlotEdge.h"
#include "model/Types.h"
#include "recording/DayChooser.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/PickerView.h"
#include "ui/TableScreen.h"

class QLabel;

namespace tolvane::chart {
class ChartScreen;
}
namespace tolvane::overview {
class PeriodGridScreen;
}
namespace tolvane::toolkit {
class ActionSheet;
class Button;
class TableView;
}  // namespace tolvane::toolkit

namespace tolvane::app {

class LogoButton;
class PeriodTitle;
class RunningBar;

// The screen the application opens on: one day as its 34 slots, or a week or
// a month as a grid, the tabs "记录" and "图表" (the pie of the period loaded
// last), the view menu to choose a week, a month or another day, and the side
// menu. It opens the event editor, the event card, the settings, the about
// page and the feedback mail itself; the goal list through sideMenuChosen.
//
// Whenever it appears (first shown, or back from a screen it opened) it loads
// again what it shows: the chosen day (today at first) or the grid's period,
// so that the title, the list or grid and the chart agree.
class MainScreen : public ui::TableScreen,
                   public SideMenuDelegate,
                   public recording::DayChooserDelegate,
                   public toolkit::PickerViewDataSource,
                   public toolkit::PickerViewDelegate {
    Q_OBJECT
public:
    explicit MainScreen(QObject* parent = nullptr);
    ~MainScreen() override;

    // Loads the day's 34 rows, rewrites the chart data file, reloads the list.
    void showDay(model::Moment day);
    // Puts the week or month grid of the period containing the date on screen and loads it.
    void showPeriodGrid(PeriodKind kind, model::Moment periodDate);
    // Loads again what is on screen, the chosen day or the grid's period: after
    // a screen it opened, and when a sync brought changes from elsewhere.
    void reloadShown();
    void resetTable();

    // Header and tab actions.
    void toggleSideMenu();
    void openViewMenu();
    // Opens the event editor: on an event or a free slot's range (edit mode), or empty.
    void openEditor(const std::optional<model::Event>& event);
    // Ctrl+N: the editor on the shown day's first free slot at or after now
    // (model::TimeRecord::firstFreeSlot); on a full day, as + opens it.
    void openEditorOnFreeSlot();
    // Left and Right: the day before or after the shown one, never after today.
    void showDayBeside(int days);
    // What the screen takes as now (the day limit, where Ctrl+N starts); tests set their own.
    void setClock(std::function<model::Moment()> clock) { clock_ = std::move(clock); }
    enum class Tab { Record, Chart };
    void chooseTab(Tab tab);
    Tab tab() const { return tab_; }
    void sideMenuDidChoose(SideMenu::Entry entry) override;
    // "我的目标" in the side menu: pushes the goal list.
    void openGoals();

    // A day row's long press or add button.
    void showEventCard(const model::SlotRow& row);
    // The card's "编辑": the editor on the row's event; for an event of more
    // than one slot, after asking whether on the whole event or this half hour.
    void editFromCard(const model::SlotRow& row);
    // A day row's right click: asks "删除该事项?" and removes that slot's
    // record or, for an event of more than one slot, the whole event if chosen.
    void offerRemoval(const model::SlotRow& row);
    // "停止" on the card of a running record's event: it stops now.
    void stopRunning();

    // The view menu's choosers.
    void showPeriodChooser();
    void applyPeriodChoice();
    void didChooseDay(const std::string& text, model::Moment date, recording::DayChooser* picker) override;

    // What a person sees, for the screen's owner and its tests.
    const std::vector<model::SlotRow>& dayRows() const { return dayRows_; }
    PeriodKind periodKind() const { return periodKind_; }
    model::Moment periodDate() const { return periodDate_; }
    model::Moment shownDay() const { return shownDay_; }
    bool showsPeriodGrid() const { return showsGrid_; }
    overview::PeriodGridScreen* periodGrid() const { return periodGrid_.get(); }
    chart::ChartScreen* chart() const { return chart_.get(); }
    PeriodTitle* periodTitle() const { return periodTitle_; }
    LogoButton* logoButton() const { return logoButton_; }
    RunningBar* runningBar() const { return runningBar_; }
    toolkit::Button* addButton() const { return addButton_; }
    SideMenu* sideMenu() const { return sideMenu_; }
    toolkit::TableView* viewMenuTable() const { return viewMenuTable_; }
    QWidget* tabBar() const { return tabBar_; }
    QWidget* tabIndicator() const { return tabIndicator_; }
    toolkit::ActionSheet* periodSheet() const { return periodSheet_; }
    toolkit::PickerView* periodPicker() const { return periodPicker_; }
    recording::DayChooser* dayChooser() const { return dayChooser_; }

Q_SIGNALS:
    // Every side menu choice, after the screen has done its own part (settings,
    // about, feedback). The goal list connects here.
    void sideMenuChosen(SideMenu::Entry entry);
    // "完成" in the week/month chooser; the screen itself shows the grid of that period.
    void periodChosen(PeriodKind kind, model::Moment periodDate);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The day list.
    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;

    // The week/month chooser's wheels.
    int numberOfComponentsInPickerView(toolkit::PickerView* picker) override;
    int numberOfRowsInComponent(toolkit::PickerView* picker, int component) override;
    QString titleForRow(toolkit::PickerView* picker, int row, int component) override;
    int widthForComponent(toolkit::PickerView* picker, int component) override;
    int rowHeightForComponent(toolkit::PickerView* picker, int component) override;
    void didSelectRow(toolkit::PickerView* picker, int row, int component) override;

private:
    void addNavigationBar();
    void addKeyCommands();
    void addRunningBar();
    void showChosenDay(model::Moment date);
    void configMenuView();
    void addTabButton();
    void showDayChooser();
    void chooseFromViewMenu(PeriodKind kind);
    void openEditorOnSlot(const model::SlotRow& row);
    void presentEditor(const std::optional<model::Event>& event, model::Moment day,
                       std::optional<model::SlotRange> slots = std::nullopt);
    // Where a row lies on the shown day, and the whole event it belongs to there.
    std::optional<int> slotOf(const model::SlotRow& row) const;
    std::optional<model::SlotRange> wholeEventOf(const model::SlotRow& row) const;
    // "读书 / 整个事项: 9:00 - 10:30 / 这半小时: 9:30 - 10:00"
    QString wholeEventText(const model::SlotRow& row, const model::SlotRange& run) const;
    void removePeriodGrid();
    void placeContent();
    // Builds the chart anew, from the figures of what is on screen, when its tab is chosen.
    void refreshChart();
    // A load of the grid has begun: the chart counts until its figures come.
    void awaitGridFigures();

    std::vector<model::SlotRow> dayRows_;
    // The category shares of the day or period on screen, as the chart shows them; nothing while counted.
    std::optional<std::array<std::string, 5>> shownShares_;
    PeriodKind periodKind_ = PeriodKind::Day;
    // The first year the period chooser offers; the last is this one.
    static constexpr int kFirstChosenYear = 1900;
    // The row of the chooser's second wheel that periodDate_ lies in.
    int periodRow() const;
    model::Moment periodDate_;
    int periodYear_ = 0;  // the year the chooser's first wheel shows
    model::Moment shownDay_;
    bool showsGrid_ = false;
    Tab tab_ = Tab::Record;
    std::function<model::Moment()> clock_ = model::calendar::now;
    std::unique_ptr<overview::PeriodGridScreen> periodGrid_;
    std::unique_ptr<chart::ChartScreen> chart_;

    LogoButton* logoButton_ = nullptr;
    RunningBar* runningBar_ = nullptr;
    PeriodTitle* periodTitle_ = nullptr;
    toolkit::Button* addButton_ = nullptr;
    SideMenu* sideMenu_ = nullptr;
    ViewMenu viewMenu_;
    toolkit::TableView* viewMenuTable_ = nullptr;
    QWidget* menuBackdrop_ = nullptr;
    QWidget* tabBar_ = nullptr;
    toolkit::Button* recordBtn_ = nullptr;
    toolkit::Button* chartBtn_ = nullptr;
    QWidget* tabIndicator_ = nullptr;
    QPointer<toolkit::ActionSheet> periodSheet_;
    QPointer<toolkit::PickerView> periodPicker_;
    recording::DayChooser* dayChooser_ = nullptr;
};

}  // namespace tolvane::app
