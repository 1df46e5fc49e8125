/*
 * Runs the opening screen: a day list of records, a two-tab bar, a view menu table for choosing
 * week, month or day, and a side menu, all placed into the base controller's view. viewDidLoad
 * builds the header, the tables and the tab bar in that order; viewWillAppear loads today's rows
 * into dataArray_. tabStyle_ decides which table the shared data-source methods serve: 1 for the
 * day list, 0 for the view menu. chatStyle_ records which view-menu row was picked and steers the
 * picker wheels and didSelectRow. monthDate_ holds the chosen week or month until segmentAction
 * emits periodChosen.
 */
#include "app/MOVAMenuViewController.h"

#include "app/MOVALogoMenu.h"
#include "app/MOVATimeMenu.h"
#include "app/QDMainCell.h"
#include "model/MOVADAO.h"
#include "model/REDIDuvoRozezud.h"
#include "model/TimeRecord.h"
#include "platform/Log.h"
#include "recording/AddEventViewController.h"
#include "recording/VAROAlertView.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/Images.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"

namespace tolvane::app {

namespace cal = model::REDIDuvoRozezud;
using toolkit::rgb;

namespace {

constexpr int kRowHeight = 45;
// Row texts of the view menu table; didSelectRowAtIndexPath maps row 0 to the week wheels, row 1
// to the month wheels and row 2 to the date picker.
const char* const kViewMenu[] = {"按周显示", "按月显示", "设定日期"};

QString isoText(model::Moment moment) { return toolkit::text(cal::convertToDateTextFrom(moment, cal::kIsoDatePattern)); }

// Flattens a record for the log, e.g. {category: work} gives "{ category = work; }"; an empty
// record gives "{ }".
QString describe(const model::Record& row) {
    std::string text = "{";
    for (const auto& [key, value] : row) text += " " + key + " = " + value + ";";
    return toolkit::text(text + " }");
}

void fill(QWidget* widget, const QColor& color) {
    // Without auto-fill the palette's Window colour set below would not be painted behind the
    // widget.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

}  // namespace

// monthDate_ starts at the month of index 0, or at now when the calendar returns no date for it.
MOVAMenuViewController::MOVAMenuViewController(QObject* parent)
    : ui::QDBaseTableViewController(parent),
      monthDate_(cal::getDateFormCurrentMonthWithIndex(0).value_or(cal::now())),
      myInputDate_(cal::now()) {}

MOVAMenuViewController::~MOVAMenuViewController() = default;

// Order matters: configMenuView positions the day list at y 45, and addTabButton then lays the
// 45-high tab bar over y 0 to 45 and raises it above the list.
void MOVAMenuViewController::viewDidLoad() {
    ui::QDBaseTableViewController::viewDidLoad();
    addNavigationBar();
    configMenuView();
    addTabButton();
}

void MOVAMenuViewController::viewWillAppear(bool animated) {
    ui::QDBaseTableViewController::viewWillAppear(animated);
    // Each appearance resets myInputDate_ to now, so a day chosen earlier is replaced by today's
    // rows.
    showOneDayOrSelectDay(cal::now());
}

void MOVAMenuViewController::addNavigationBar() {
    logoMenu_ = new MOVALogoMenu;
    logoMenu_->setGeometry(0, 20, 60, 44);
    connect(logoMenu_, &QAbstractButton::clicked, this, [this] { popMenu(); });
    navigationItem().setLeftItem(logoMenu_);

    timeMenu_ = new MOVATimeMenu;
    timeMenu_->setGeometry(115, 20, 95, 44);
    const QString today = isoText(cal::now());
    timeMenu_->setUpLabelText(today);
    timeMenu_->setDownLabelText(toolkit::text(cal::convertWeekDateToString(toolkit::utf8(today))));
    connect(timeMenu_, &QAbstractButton::clicked, this, [this] { popTimeMenu(); });
    navigationItem().setTitleView(timeMenu_);

    addButton_ = new toolkit::Button;
    addButton_->resize(32, 32);
    addButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("ic_title_add.png")));
    addButton_->setAccessibleName(QStringLiteral("add"));
    // std::nullopt opens the editor empty, in add mode, on myInputDate_.
    connect(addButton_, &QAbstractButton::clicked, this, [this] { addEvent(std::nullopt); });
    navigationItem().setRightItem(addButton_);
}

void MOVAMenuViewController::configMenuView() {
    // Starts in day-list mode, matching the visible day list and the hidden view menu below.
    tabStyle_ = 1;
    cateTableView_ = new toolkit::TableView(toolkit::TableView::Style::Plain, view());
    cateTableView_->setGeometry(0, 0, 320, 132);
    cateTableView_->setBackgroundColor(rgb(0xFAFAFA));
    // The same controller serves both tables; numberOfRowsInSection and cellForRowAtIndexPath tell
    // them apart by tabStyle_ and by which table asks.
    cateTableView_->setDataSource(this);
    cateTableView_->setDelegate(this);
    cateTableView_->hide();

    toolkit::TableView* dayList = tableView();
    // Width follows the display; the height depends only on whether the display is tall.
    dayList->setGeometry(0, 45, toolkit::Display::size().width(), toolkit::Display::isTall() ? 459 : 371);
    dayList->setShowsSeparators(false);
    dayList->show();

    menuView_ = new QDMenuView;
    // The side menu is created without a parent; popMenu attaches it to the view only while it is
    // open.
    menuView_->setGeometry(0, 0, 320, view()->height());
    menuView_->setDelegate(this);
    connect(menuView_, &QAbstractButton::clicked, this, [this] { popMenu(); });
    menuView_->hide();
}

void MOVAMenuViewController::addTabButton() {
    tabMenuBg_ = new QWidget(view());
    tabMenuBg_->setGeometry(0, 0, 320, 45);
    fill(tabMenuBg_, rgb(0xF2F2F2));
    auto tab = [this](const char* title, int x) {
        auto* button = new toolkit::Button(tabMenuBg_);
        button->setGeometry(x, 0, 160, 45);
        button->setText(QString::fromUtf8(title));
        button->setTitleColor(Qt::black);
        button->setFont(toolkit::systemFont(16));
        button->setBackgroundColor(rgb(0xF2F2F2));
        return button;
    };
    recordBtn_ = tab("记录", 0);
    chartBtn_ = tab("图表", 160);
    connect(recordBtn_, &QAbstractButton::clicked, this, [this] { buttonClickTag(0); });
    connect(chartBtn_, &QAbstractButton::clicked, this, [this] { buttonClickTag(1); });
    tabLabel_ = new QWidget(tabMenuBg_);
    // A 3-point indicator under the 160-wide tab at x 0; buttonClickTag moves it.
    tabLabel_->setGeometry(0, 42, 160, 3);
    fill(tabLabel_, rgb(0xDCDCDC, 0.7));
    tabMenuBg_->raise();
}

void MOVAMenuViewController::showOneDayOrSelectDay(model::Moment day) {
    myInputDate_ = day;
    // Replaces the rows wholesale before the reload, so the row count and the cells read the same
    // vector.
    dataArray_ = model::TimeRecord::showDay(model::MOVADAO::instance(), day);
    tableView()->reloadData();
}

void MOVAMenuViewController::resetTable() {
    // Picks the mode from the view menu's visibility: shown means tabStyle_ 0 with the day list
    // and tab bar hidden; hidden means tabStyle_ 1 with both back on a white background.
    if (!cateTableView_->isHidden()) {
        tabStyle_ = 0;
        tableView()->hide();
        tabMenuBg_->hide();
        fill(view(), rgb(0xFAFAFA));
        cateTableView_->reloadData();
    } else {
        tabStyle_ = 1;
        tabMenuBg_->show();
        tableView()->show();
        fill(view(), Qt::white);
        tableView()->reloadData();
    }
}

void MOVAMenuViewController::popMenu() {
    // Read before anything changes: a hidden side menu means this tap opens it.
    const bool open = menuView_->isHidden();
    if (!cateTableView_->isHidden()) cateTableView_->hide();
    if (open) {
        // Opening reparents and resizes to the current view height; closing detaches it again, so
        // it does not stay among the view's children.
        menuView_->setParent(view());
        menuView_->setGeometry(0, 0, 320, view()->height());
        menuView_->show();
        menuView_->raise();
    } else {
        menuView_->hide();
        menuView_->setParent(nullptr);
    }
    // The view menu is hidden by now, so this always returns to day-list mode.
    resetTable();
}

void MOVAMenuViewController::popTimeMenu() {
    if (!menuView_->isHidden()) {
        menuView_->hide();
        menuView_->setParent(nullptr);
    }
    // Toggles the view menu; e.g. hidden becomes shown, resetTable then sets tabStyle_ 0 and hides
    // the day list.
    cateTableView_->setVisible(cateTableView_->isHidden());
    if (!cateTableView_->isHidden()) cateTableView_->raise();
    resetTable();
}

void MOVAMenuViewController::addEvent(const std::optional<model::Record>& row) {
    auto* editor = new recording::AddEventViewController;
    editor->editDic = row;
    // A present row means edit mode with that row; absent means a new event on the shown day.
    editor->isEdit = row.has_value();
    editor->isFromDay = true;
    editor->inputDate = myInputDate_;
    presentViewController(editor, true);
}

void MOVAMenuViewController::buttonClickTag(int tab) {
    // Only the indicator moves; the tab choice changes no content here.
    tabLabel_->move(tab == 0 ? 0 : 160, 42);
}

void MOVAMenuViewController::didClickedIndex(int index) {
    // Side-menu indices outside 0 to 3 are dropped without a signal.
    if (index >= 0 && index <= 3) emit sideMenuChosen(index);
}

void MOVAMenuViewController::menuCellClickWithType(const model::Record& row) {
    auto category = row.find("category");
    // A row missing the category key, or with an empty value, skips the card and goes straight to
    // the editor.
    if (category == row.end() || category->second.empty()) {
        addEvent(row);
        return;
    }
    // One shared card; its callback is replaced on each long press, so only the latest row is
    // edited.
    recording::VAROAlertView* card = recording::VAROAlertView::shareInstance();
    card->setMOVAAlertViewWithDictionary(row);
    card->callBackBlock = [this, card](const std::optional<model::Record>& chosen) {
        card->hide();
        // An empty result only closes the card; a chosen record opens the editor on it.
        if (chosen) alertViewButtonClick(*chosen);
    };
    card->showInView(view());
}

void MOVAMenuViewController::alertViewButtonClick(const model::Record& row) { addEvent(row); }

int MOVAMenuViewController::numberOfRowsInSection(toolkit::TableView&, int) {
    // Three rows for the view menu; otherwise as many as the day's records.
    return tabStyle_ == 1 ? static_cast<int>(dataArray_.size()) : 3;
}

int MOVAMenuViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return kRowHeight; }

toolkit::TableViewCell* MOVAMenuViewController::cellForRowAtIndexPath(toolkit::TableView& table,
                                                                       const toolkit::IndexPath& path) {
    // Day-list cells only while in day-list mode and asked by the day list; every other request
    // gets a plain menu cell.
    if (tabStyle_ == 1 && &table == tableView()) {
        auto* cell = static_cast<QDMainCell*>(table.dequeueReusableCell(QStringLiteral("CellIndentifier")));
        if (!cell) cell = new QDMainCell(QStringLiteral("CellIndentifier"));
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
        cell->clearContentView();
        cell->setLongPressBlock([this](const model::Record& row) {
            platform::log("dic is " + toolkit::utf8(describe(row)));
            menuCellClickWithType(row);
        });
        // A row beyond dataArray_ keeps the cleared cell empty instead of indexing past the
        // vector.
        if (static_cast<std::size_t>(path.row) < dataArray_.size())
            cell->setMainCellDictionary(dataArray_[static_cast<std::size_t>(path.row)]);
        return cell;
    }
    auto* cell = table.dequeueReusableCell(QStringLiteral("Cell"));
    if (!cell) cell = new toolkit::TableViewCell(QStringLiteral("Cell"));
    cell->clearContentView();
    cell->setTextColor(rgb(0x484850));
    cell->setImage(toolkit::imageNamed(QStringLiteral("celllogo")));
    // Rows outside 0 to 2 get empty text rather than reading past kViewMenu.
    cell->setText(path.row >= 0 && path.row < 3 ? QString::fromUtf8(kViewMenu[path.row]) : QString());
    return cell;
}

void MOVAMenuViewController::didSelectRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    table.deselectRow(path, true);
    // Only the view menu in its own mode reacts; day-list taps end with the deselection.
    if (&table != cateTableView_ || tabStyle_ != 0) return;
    switch (path.row) {
    case 0:
        chatStyle_ = 1;
        showActionSheetView();
        break;
    case 1:
        chatStyle_ = 2;
        showActionSheetView();
        break;
    case 2:
        chatStyle_ = 0;
        showDatePicker();
        break;
    default: break;
    }
}

void MOVAMenuViewController::showDatePicker() {
    // Built on first use and reused; later calls only reattach, show and raise it.
    if (!datePicker_) {
        // The whole chooser, button row included, sits above the bottom edge.
        const int height = recording::MOVABottomChooser::kHeight;
        // Placed at view height minus the chooser's height, so its bottom edge meets the view's
        // bottom.
        datePicker_ = new recording::MOVADatePicker(QRect(0, view()->height() - height, 320, height), view());
        datePicker_->setDelegate(this);
    }
    datePicker_->setParent(view());
    datePicker_->show();
    datePicker_->raise();
}

void MOVAMenuViewController::didSelectDatePicker(const std::string& day, model::Moment date, recording::MOVADatePicker*) {
    const QString text = toolkit::text(day);
    if (datePicker_) datePicker_->hide();
    timeMenu_->setType(0);
    timeMenu_->setUpLabelText(text);
    timeMenu_->setDownLabelText(toolkit::text(cal::convertWeekDateToString(toolkit::utf8(text))));
    // Repeats resetTable's day-list branch by hand, with tabStyle_ set before
    // showOneDayOrSelectDay so the reload counts dataArray_ rows.
    tabStyle_ = 1;
    cateTableView_->hide();
    tabMenuBg_->show();
    tableView()->show();
    fill(view(), Qt::white);
    showOneDayOrSelectDay(date);
}

void MOVAMenuViewController::showActionSheetView() {
    auto* sheet = new toolkit::ActionSheet(QStringLiteral("\n\n\n\n\n\n\n\n\n"));
    platform::log("as " + toolkit::utf8(QStringLiteral("<ActionSheet>")));
    auto* done = new toolkit::Button(sheet->container());
    done->setGeometry(0, 0, 320, 30);
    done->setText(QStringLiteral("完成"));
    done->setBackgroundColor(rgb(0xAAAAAA));
    done->setTitleColor(Qt::white);
    done->setFont(toolkit::systemFont(15));
    connect(done, &QAbstractButton::clicked, this, [this] { segmentAction(); });
    // A new picker each time the sheet opens; segmentAction drops the pointer after dismissal.
    periodPicker_ = new toolkit::PickerView(sheet->container());
    periodPicker_->setGeometry(0, 30, 320, 100);
    periodPicker_->setShowsSelectionIndicator(true);
    periodPicker_->setBackgroundColor(rgb(0xE1E1E1));
    periodPicker_->setDataSource(this);
    periodPicker_->setDelegate(this);
    periodPicker_->reloadAllComponents();
    as_ = sheet;
    sheet->showInWindow();
}

void MOVAMenuViewController::segmentAction() {
    if (as_) as_->dismissWithClickedButtonIndex(0, true);
    periodPicker_ = nullptr;
    // With chatStyle_ 0 (the date picker) nothing is emitted; weeks and months only.
    if (chatStyle_ != 1 && chatStyle_ != 2) return;
    cateTableView_->hide();
    // The view menu was just hidden, so resetTable restores the day list before the signal goes
    // out.
    resetTable();
    // The grid's screen takes over from the day list when it is connected.
    emit periodChosen(chatStyle_ == 1, monthDate_);
}

// Component 0 shows the year, component 1 the weeks or months.
int MOVAMenuViewController::numberOfComponentsInPickerView(toolkit::PickerView*) { return 2; }

int MOVAMenuViewController::numberOfRowsInComponent(toolkit::PickerView*, int component) {
    if (component == 0) return 1;
    // A fixed 52 weeks for the week wheel; the month wheel counts the calendar's month names.
    if (chatStyle_ == 1) return 52;
    if (chatStyle_ == 2) return static_cast<int>(cal::getCurrentYearMonthName().size());
    return 0;
}

QString MOVAMenuViewController::titleForRow(toolkit::PickerView*, int row, int component) {
    // The single year row always shows the current year.
    if (component == 0) return toolkit::text(cal::convertToDateTextFrom(cal::now(), "yyyy"));
    if (chatStyle_ == 1) {
        const auto weeks = cal::getOneYearWeakDate();
        return toolkit::text(cal::getCurrentSelectWeakName(row, weeks.at(static_cast<std::size_t>(row))));
    }
    return toolkit::text(cal::getCurrentYearMonthName().at(static_cast<std::size_t>(row)));
}

// Each of the two wheels gets half the width, e.g. 160 of 320.
int MOVAMenuViewController::widthForComponent(toolkit::PickerView*, int) { return view()->width() / 2; }

int MOVAMenuViewController::rowHeightForComponent(toolkit::PickerView*, int) { return 40; }

void MOVAMenuViewController::didSelectRow(toolkit::PickerView*, int row, int) {
    if (chatStyle_ == 2) {
        // A month index with no date keeps the previous monthDate_.
        monthDate_ = cal::getDateFormCurrentMonthWithIndex(row).value_or(monthDate_);
        timeMenu_->setType(1);
        timeMenu_->setUpLabelText(toolkit::text(cal::convertToDateTextFrom(monthDate_, "yyyy-MM")));
    } else if (chatStyle_ == 1) {
        const auto weeks = cal::getOneYearWeakDate();
        // Out-of-range rows leave monthDate_ unchanged, but the title still shows row + 1, e.g.
        // row 0 gives "第1周".
        if (row >= 0 && static_cast<std::size_t>(row) < weeks.size()) monthDate_ = weeks[static_cast<std::size_t>(row)];
        timeMenu_->setType(1);
        timeMenu_->setUpLabelText(QStringLiteral("第%1周").arg(row + 1));
    }
}

}  // namespace tolvane::app
