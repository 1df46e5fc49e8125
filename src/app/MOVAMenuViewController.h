#pragma once

#include <QPointer>
#include <optional>

#include "app/QDMenuView.h"
#include "model/Types.h"
#include "recording/MOVADatePicker.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/PickerView.h"
#include "ui/QDBaseTableViewController.h"

class QLabel;

namespace tolvane::toolkit {
class ActionSheet;
class Button;
class TableView;
}  // namespace tolvane::toolkit

namespace tolvane::app {

class MOVALogoMenu;
class MOVATimeMenu;

// The screen the application opens on: one day as its 34 slots, the tabs
// "记录" and "图表", the view menu to choose a week, a month or another day, and
// the side menu. It opens the event editor and the event card itself; the goal
// list, the settings and the information pages are reached through sideMenuChosen.
class MOVAMenuViewController : public ui::QDBaseTableViewController,
                               public QDMenuViewDelegate,
                               public recording::DatePickerDelegate,
                               public toolkit::PickerViewDataSource,
                               public toolkit::PickerViewDelegate {
    Q_OBJECT
public:
    explicit MOVAMenuViewController(QObject* parent = nullptr);
    ~MOVAMenuViewController() override;

    // Loads the day's 34 rows, rewrites the chart data file, reloads the list.
    void showOneDayOrSelectDay(model::Moment day);
    void resetTable();

    // Header and tab actions.
    void popMenu();
    void popTimeMenu();
    // Opens the event editor: on a row (edit mode) or empty.
    void addEvent(const std::optional<model::Record>& row);
    void buttonClickTag(int tab);
    void didClickedIndex(int index) override;

    // A day row's long press or add button.
    void menuCellClickWithType(const model::Record& row);
    void alertViewButtonClick(const model::Record& row);

    // The view menu's choosers.
    void showActionSheetView();
    void segmentAction();
    void didSelectDatePicker(const std::string& text, model::Moment date, recording::MOVADatePicker* picker) override;

    // What a person sees, for the screen's owner and its tests.
    const model::Records& dataArray() const { return dataArray_; }
    int tabStyle() const { return tabStyle_; }
    int chatStyle() const { return chatStyle_; }
    model::Moment monthDate() const { return monthDate_; }
    model::Moment myInputDate() const { return myInputDate_; }
    MOVATimeMenu* timeMenu() const { return timeMenu_; }
    MOVALogoMenu* logoMenu() const { return logoMenu_; }
    toolkit::Button* addButton() const { return addButton_; }
    QDMenuView* menuView() const { return menuView_; }
    toolkit::TableView* cateTableView() const { return cateTableView_; }
    QWidget* tabMenuBg() const { return tabMenuBg_; }
    QWidget* tabLabel() const { return tabLabel_; }
    toolkit::ActionSheet* actionSheet() const { return as_; }
    toolkit::PickerView* periodPicker() const { return periodPicker_; }
    recording::MOVADatePicker* datePicker() const { return datePicker_; }

signals:
    // The side menu's four pages (the goal list, the settings, the about page
    // and the feedback mail) connect here.
    void sideMenuChosen(int index);
    // "完成" in the week/month chooser: the grid of that week (or month) takes the screen.
    void periodChosen(bool week, model::Moment monthDate);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The day list and the view menu share these; the tab style decides.
    int numberOfRowsInSection(toolkit::TableView& table, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    int heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;
    void didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) override;

    // The week/month chooser's wheels.
    int numberOfComponentsInPickerView(toolkit::PickerView* picker) override;
    int numberOfRowsInComponent(toolkit::PickerView* picker, int component) override;
    QString titleForRow(toolkit::PickerView* picker, int row, int component) override;
    int widthForComponent(toolkit::PickerView* picker, int component) override;
    int rowHeightForComponent(toolkit::PickerView* picker, int component) override;
    void didSelectRow(toolkit::PickerView* picker, int row, int component) override;

private:
    void addNavigationBar();
    void configMenuView();
    void addTabButton();
    void showDatePicker();

    model::Records dataArray_;
    int tabStyle_ = 1;
    int chatStyle_ = 0;
    model::Moment monthDate_;
    model::Moment myInputDate_;

    MOVALogoMenu* logoMenu_ = nullptr;
    MOVATimeMenu* timeMenu_ = nullptr;
    toolkit::Button* addButton_ = nullptr;
    QDMenuView* menuView_ = nullptr;
    toolkit::TableView* cateTableView_ = nullptr;
    QWidget* tabMenuBg_ = nullptr;
    toolkit::Button* recordBtn_ = nullptr;
    toolkit::Button* chartBtn_ = nullptr;
    QWidget* tabLabel_ = nullptr;
    QPointer<toolkit::ActionSheet> as_;
    toolkit::PickerView* periodPicker_ = nullptr;
    recording::MOVADatePicker* datePicker_ = nullptr;
};

}  // namespace tolvane::app
