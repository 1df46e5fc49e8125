#include "app/MainScreen.h"

#include "app/LogoButton.h"
#include "app/PeriodTitle.h"
#include "app/RunningBar.h"
#include "app/SlotCell.h"
#include "chart/ChartScreen.h"
#include "goals/GoalListScreen.h"
#include "model/Calendar.h"
#include "model/ChartFile.h"
#include "model/EventRemoval.h"
#include "model/EventRuns.h"
#include "model/EventStore.h"
#include "model/RunningRecord.h"
#include "model/StoreError.h"
#include "model/TimeRecord.h"
#include "overview/PeriodGridScreen.h"
#include "platform/Log.h"
#include "platform/Preferences.h"
#include "recording/EventCard.h"
#include "recording/EventEditor.h"
#include "settings/AboutScreen.h"
#include "settings/FeedbackMail.h"
#include "settings/SettingsScreen.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Alert.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/Images.h"
#include "toolkit/KeyCommands.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"
#include "ui/ViewHelpers.h"

namespace tolvane::app {

namespace cal = model::calendar;
using toolkit::rgb;

namespace {

constexpr int kRowHeight = 45;

QString isoText(model::Moment moment) { return toolkit::text(cal::formatMoment(moment, cal::kIsoDatePattern)); }

void fill(QWidget* widget, const QColor& color) { ui::ViewHelpers::setBackgroundColor(widget, color); }

// What the editor opens on for a slot: its event, or for a free slot only its range.
model::Event eventOrRange(const model::SlotRow& row) {
    if (row.event) return *row.event;
    model::Event range;
    range.start = row.start;
    range.end = row.end;
    return range;
}

}  // namespace

MainScreen::MainScreen(QObject* parent)
    : ui::TableScreen(parent)
    , periodDate_(cal::now())
    , shownDay_(cal::now())
    , periodGrid_(std::make_unique<overview::PeriodGridScreen>())
    , chart_(std::make_unique<chart::ChartScreen>()) {
    periodGrid_->onOpenSlot = [this](const model::SlotRow& row) { openEditorOnSlot(row); };
    // The chart shows the figures of what is on screen, as this screen loaded
    // them: never the chart data file's, which the grid writes only after its
    // pause and the command line whenever it runs.
    chart_->setFigures([this]() -> std::optional<std::vector<std::string>> {
        if (!shownShares_) return std::nullopt;
        return std::vector<std::string>(shownShares_->begin(), shownShares_->end());
    });
    connect(periodGrid_.get(), &overview::PeriodGridScreen::loaded, this, [this] {
        shownShares_ = periodGrid_->shares();
        refreshChart();
    });
    connect(this, &MainScreen::periodChosen, this, &MainScreen::showPeriodGrid);
    connect(this, &MainScreen::sideMenuChosen, this, [this](SideMenu::Entry entry) {
        if (entry == SideMenu::Entry::Goals) openGoals();
    });
}

MainScreen::~MainScreen() = default;

void MainScreen::openGoals() {
    // A fresh list each time; its cancel image pops it off again.
    if (toolkit::NavigationController* navigation = navigationController())
        navigation->pushViewController(new goals::GoalListScreen, true);
}

void MainScreen::viewDidLoad() {
    ui::TableScreen::viewDidLoad();
    addNavigationBar();
    configMenuView();
    addTabButton();
    addKeyCommands();
    addRunningBar();
}

void MainScreen::addRunningBar() {
    runningBar_ = new RunningBar(view());
    // Slots that begin while the record runs fill in what is on screen.
    connect(runningBar_, &RunningBar::slotsChanged, this, [this] {
        if (showsGrid_)
            periodGrid_->reload();
        else
            showDay(shownDay_);
    });
    connect(runningBar_, &RunningBar::stoppedItself, this,
            [](const QString& text) { (new toolkit::Alert(tr("提示"), text, {}, tr("确定")))->show(); });
    connect(runningBar_, &RunningBar::tapped, this, [this] {
        if (const auto event = runningBar_->currentEvent())
            showEventCard({.start = event->start, .end = event->end, .event = event});
    });
}

void MainScreen::stopRunning() {
    const model::Moment now = clock_();
    try {
        model::RunningRecord::stop(model::EventStore::instance(), platform::Preferences::standard(), now, now);
    } catch (const model::StoreError& error) {
        showAlert(toolkit::text(error.what()));
    }
    runningBar_->refresh();
    if (showsGrid_)
        periodGrid_->reload();
    else
        showDay(shownDay_);
}

void MainScreen::addKeyCommands() {
    toolkit::KeyCommands& keys = toolkit::KeyCommands::of(view());
    keys.add(Qt::CTRL | Qt::Key_N, [this] { openEditorOnFreeSlot(); });
    keys.add(Qt::Key_Left, [this] { showDayBeside(-1); });
    keys.add(Qt::Key_Right, [this] { showDayBeside(1); });
    keys.add(Qt::CTRL | Qt::Key_1, [this] { chooseTab(Tab::Record); });
    keys.add(Qt::CTRL | Qt::Key_2, [this] { chooseTab(Tab::Chart); });
    // The view menu, while open, is closed by Escape as by another tap on the title.
    toolkit::KeyCommands::of(viewMenuTable_).add(Qt::Key_Escape, [this] { openViewMenu(); });
}

void MainScreen::openEditorOnFreeSlot() {
    std::vector<model::SlotRow> rows;
    try {
        rows = model::TimeRecord::loadDay(model::EventStore::instance(), shownDay_);
    } catch (const model::StoreError& error) {
        showAlert(toolkit::text(error.what()));
        return;
    }
    if (const auto slot = model::TimeRecord::firstFreeSlot(rows, clock_()))
        openEditorOnSlot(rows[*slot]);
    else
        openEditor(std::nullopt);
}

void MainScreen::showDayBeside(int days) {
    // The grid shows a period; days step only through the day list.
    if (showsGrid_) return;
    const model::Moment day = cal::addDays(shownDay_, days);
    if (cal::startOfDay(day) > cal::startOfDay(clock_())) return;
    showChosenDay(day);
}

void MainScreen::viewWillAppear(bool animated) {
    ui::TableScreen::viewWillAppear(animated);
    // The running record lies over the bar's top strip, whichever screen is on top.
    if (toolkit::NavigationController* navigation = navigationController();
        navigation && runningBar_->parentWidget() != navigation->view()) {
        runningBar_->setParent(navigation->view());
        runningBar_->move(0, 0);
    }
    // Its slots up to now first, so that the list shows them.
    runningBar_->refresh();
    reloadShown();
}

void MainScreen::reloadShown() {
    // What was changed elsewhere shows in what is on screen, not in today's list behind it.
    if (showsGrid_) {
        periodGrid_->reload();
        awaitGridFigures();
    } else {
        showDay(shownDay_);
    }
}

void MainScreen::addNavigationBar() {
    logoButton_ = new LogoButton;
    logoButton_->setGeometry(0, 20, 60, 44);
    connect(logoButton_, &QAbstractButton::clicked, this, [this] { toggleSideMenu(); });
    navigationItem().setLeftItem(logoButton_);

    periodTitle_ = new PeriodTitle;
    periodTitle_->setGeometry(115, 20, 95, 44);
    const QString today = isoText(cal::now());
    periodTitle_->setUpperText(today);
    periodTitle_->setLowerText(toolkit::text(cal::relativeDayText(toolkit::utf8(today))));
    connect(periodTitle_, &QAbstractButton::clicked, this, [this] { openViewMenu(); });
    navigationItem().setTitleView(periodTitle_);

    addButton_ = new toolkit::Button;
    addButton_->resize(32, 32);
    addButton_->setBackgroundImage(toolkit::imageNamed(QStringLiteral("ic_title_add.png")));
    addButton_->setAccessibleName(tr("新建事项"));
    addButton_->setAccessibleDescription(tr("打开事项编辑器, 记录一段时间"));
    connect(addButton_, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt); });
    navigationItem().setRightItem(addButton_);
}

void MainScreen::configMenuView() {
    viewMenu_.onChoice = [this](PeriodKind kind) { chooseFromViewMenu(kind); };
    // The view's backdrop while the menu is open. A widget of its own, not the
    // view's palette: changing that would repaint-walk every widget of the
    // day list and the grid each time the menu closes.
    menuBackdrop_ = new QWidget(view());
    fill(menuBackdrop_, rgb(0xFAFAFA));
    menuBackdrop_->hide();
    viewMenuTable_ = new toolkit::TableView(toolkit::TableView::Style::Plain, view());
    viewMenuTable_->setGeometry(0, 0, 320, 132);
    viewMenuTable_->setBackgroundColor(rgb(0xFAFAFA));
    viewMenuTable_->setDataSource(&viewMenu_);
    viewMenuTable_->setDelegate(&viewMenu_);
    viewMenuTable_->hide();

    toolkit::TableView* dayList = tableView();
    dayList->setGeometry(0, 45, toolkit::Display::size().width(), toolkit::Display::isTall() ? 459 : 371);
    dayList->setShowsSeparators(false);
    dayList->show();

    sideMenu_ = new SideMenu;
    sideMenu_->setGeometry(0, 0, 320, view()->height());
    sideMenu_->setDelegate(this);
    connect(sideMenu_, &QAbstractButton::clicked, this, [this] { toggleSideMenu(); });
    sideMenu_->hide();
}

void MainScreen::addTabButton() {
    tabBar_ = new QWidget(view());
    tabBar_->setGeometry(0, 0, 320, 45);
    fill(tabBar_, rgb(0xF2F2F2));
    auto tab = [this](const QString& title, int x) {
        auto* button = new toolkit::Button(tabBar_);
        button->setGeometry(x, 0, 160, 45);
        button->setText(title);
        button->setTitleColor(Qt::black);
        button->setFont(toolkit::systemFont(16));
        button->setBackgroundColor(rgb(0xF2F2F2));
        return button;
    };
    recordBtn_ = tab(tr("记录"), 0);
    chartBtn_ = tab(tr("图表"), 160);
    connect(recordBtn_, &QAbstractButton::clicked, this, [this] { chooseTab(Tab::Record); });
    connect(chartBtn_, &QAbstractButton::clicked, this, [this] { chooseTab(Tab::Chart); });
    tabIndicator_ = new QWidget(tabBar_);
    tabIndicator_->setGeometry(0, 42, 160, 3);
    fill(tabIndicator_, rgb(0xDCDCDC, 0.7));
    tabBar_->raise();

    // The grid and the chart lie under the tab bar, each while it is chosen.
    // The grid takes the day list's room: its scroll view reaches past the
    // bottom, and its table, 90 points shorter, ends where the list does.
    QWidget* grid = periodGrid_->view();
    grid->setParent(view());
    grid->setGeometry(tableView()->geometry());
    grid->hide();
    QWidget* chart = chart_->view();
    chart->setParent(view());
    chart->setGeometry(0, 45, 320, toolkit::Display::size().height() - 109);
    chart->hide();
}

void MainScreen::showDay(model::Moment day) {
    shownDay_ = day;
    try {
        dayRows_ = model::TimeRecord::loadDay(model::EventStore::instance(), day);
        shownShares_ = model::ChartFile::categoryShares(dayRows_);
        // `tolvane stats` tells the period loaded last: from now on, this day.
        model::ChartFile::writeShares(dayRows_);
    } catch (const model::StoreError& error) {
        // Never free slots standing in for a store that cannot be read: the
        // list stays empty and the person is told where and why.
        dayRows_.clear();
        shownShares_.reset();
        showAlert(toolkit::text(error.what()));
    }
    tableView()->reloadData();
    refreshChart();
}

void MainScreen::showPeriodGrid(PeriodKind kind, model::Moment periodDate) {
    if (kind == PeriodKind::Day) return;
    showsGrid_ = true;
    tableView()->hide();
    viewMenuTable_->hide();
    periodGrid_->setLayout(kind == PeriodKind::Week ? overview::PeriodGridScreen::Layout::Week
                                                    : overview::PeriodGridScreen::Layout::Month);
    periodGrid_->load(periodDate);
    awaitGridFigures();
    periodGrid_->view()->show();
    periodGrid_->view()->raise();
    // The chart stays above the grid while its tab is chosen.
    if (tab_ == Tab::Chart) chart_->view()->raise();
}

void MainScreen::awaitGridFigures() {
    shownShares_.reset();
    refreshChart();
}

void MainScreen::removePeriodGrid() {
    if (!showsGrid_) return;
    showsGrid_ = false;
    // A load still running must not bring its rows or its chart figures back.
    periodGrid_->discardLoads();
    periodGrid_->view()->hide();
}

void MainScreen::refreshChart() {
    if (tab_ != Tab::Chart) return;
    const bool counting = showsGrid_ && periodGrid_->isLoading();
    // The person is looking at the chart: the grid need not wait out its pause.
    if (counting) periodGrid_->hurry();
    chart_->setCounting(counting);
    chart_->notifyWillAppear(false);
}

void MainScreen::resetTable() {
    placeContent();
    if (!viewMenuTable_->isHidden())
        viewMenuTable_->reloadData();
    else if (!showsGrid_)
        tableView()->reloadData();
}

// The view menu, while it is open, takes the place of the tabs and what lies
// under them: the day list or the grid, and the chart while its tab is chosen.
void MainScreen::placeContent() {
    const bool menuOpen = !viewMenuTable_->isHidden();
    tabBar_->setVisible(!menuOpen);
    tableView()->setVisible(!menuOpen && !showsGrid_);
    periodGrid_->view()->setVisible(!menuOpen && showsGrid_);
    chart_->view()->setVisible(!menuOpen && tab_ == Tab::Chart);
    if (menuOpen) {
        menuBackdrop_->setGeometry(view()->rect());
        menuBackdrop_->show();
        menuBackdrop_->lower();
    } else {
        menuBackdrop_->hide();
    }
}

void MainScreen::toggleSideMenu() {
    const bool open = sideMenu_->isHidden();
    if (!viewMenuTable_->isHidden()) viewMenuTable_->hide();
    if (open) {
        sideMenu_->setParent(view());
        sideMenu_->setGeometry(0, 0, 320, view()->height());
        sideMenu_->show();
        sideMenu_->raise();
    } else {
        sideMenu_->hide();
        sideMenu_->setParent(nullptr);
    }
    resetTable();
}

void MainScreen::openViewMenu() {
    if (!sideMenu_->isHidden()) {
        sideMenu_->hide();
        sideMenu_->setParent(nullptr);
    }
    viewMenuTable_->setVisible(viewMenuTable_->isHidden());
    if (!viewMenuTable_->isHidden()) viewMenuTable_->raise();
    resetTable();
}

void MainScreen::openEditor(const std::optional<model::Event>& event) { presentEditor(event, shownDay_); }

void MainScreen::presentEditor(const std::optional<model::Event>& event, model::Moment day,
                               std::optional<model::SlotRange> slots) {
    auto* editor = new recording::EventEditor;
    editor->editedEvent = event;
    editor->editedSlots = slots;
    // Its ✓ brings this screen back, and the appearance loads again what is on
    // screen, the day or the grid's period, with the change.
    editor->fromDayList = true;
    editor->day = day;
    // The running record's event can be stopped; a new one, today, started.
    if (event && runningBar_->status().fills(event->id))
        editor->runningOffer = recording::EventEditor::RunningOffer::Stop;
    else if ((!event || event->id.empty()) && cal::dateOf(day) == cal::dateOf(clock_()))
        editor->runningOffer = recording::EventEditor::RunningOffer::Start;
    presentViewController(editor, true);
}

void MainScreen::chooseTab(Tab tab) {
    tab_ = tab;
    tabIndicator_->move(tab == Tab::Record ? 0 : 160, 42);
    QWidget* chart = chart_->view();
    if (tab == Tab::Record) {
        chart->hide();
        return;
    }
    refreshChart();
    chart->show();
    chart->raise();
}

void MainScreen::sideMenuDidChoose(SideMenu::Entry entry) {
    toolkit::NavigationController* navigation = navigationController();
    switch (entry) {
    case SideMenu::Entry::Settings:
        if (navigation) navigation->pushViewController(new settings::SettingsScreen, true);
        break;
    case SideMenu::Entry::About:
        if (navigation) navigation->pushViewController(new settings::AboutScreen, true);
        break;
    case SideMenu::Entry::Feedback:
        // The mail program comes up over the window: the menu goes first.
        if (!sideMenu_->isHidden()) toggleSideMenu();
        settings::FeedbackMail::send();
        break;
    case SideMenu::Entry::Goals: break;
    }
    Q_EMIT sideMenuChosen(entry);
}

std::optional<int> MainScreen::slotOf(const model::SlotRow& row) const {
    for (std::size_t i = 0; i < dayRows_.size(); ++i)
        if (dayRows_[i].hasTime() && dayRows_[i].start == row.start) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<model::SlotRange> MainScreen::wholeEventOf(const model::SlotRow& row) const {
    const std::optional<int> slot = slotOf(row);
    return slot ? model::eventRuns::runAround(dayRows_, *slot) : std::nullopt;
}

QString MainScreen::wholeEventText(const model::SlotRow& row, const model::SlotRange& run) const {
    return tr("%1\n整个事项: %2\n这半小时: %3")
        .arg(toolkit::text(row.event->name), toolkit::text(run.from.text() + " - " + run.to.text()),
             toolkit::text(cal::edgeTextOf(row.start) + " - " + cal::edgeTextOf(row.end)));
}

void MainScreen::showEventCard(const model::SlotRow& row) {
    // A slot without a category has nothing for a card: the editor opens on it instead.
    if (row.isFree()) {
        openEditor(eventOrRange(row));
        return;
    }
    if (row.event->category.isNone()) {
        openEditor(row.event);
        return;
    }
    // The card tells the whole event, from its first slot's start to its last slot's end.
    model::Event shown = *row.event;
    if (const auto run = wholeEventOf(row)) {
        shown.start = dayRows_[static_cast<std::size_t>(run->from.index())].start;
        shown.end = dayRows_[static_cast<std::size_t>(run->to.index() - 1)].end;
    }
    recording::EventCard* card = recording::EventCard::shared();
    card->setEvent(shown, runningBar_->status().fills(row.event->id) ? recording::EventCard::StopOffer::Offered
                                                                      : recording::EventCard::StopOffer::None);
    card->onChoice = [this, card, row](const std::optional<model::Event>& chosen) {
        card->hide();
        if (chosen) editFromCard(row);
    };
    card->onStop = [this, card] {
        card->hide();
        stopRunning();
    };
    card->showInView(view());
}

void MainScreen::editFromCard(const model::SlotRow& row) {
    if (row.isFree()) return;
    const auto run = wholeEventOf(row);
    if (!run || run->slotCount() < 2) {
        openEditor(row.event);
        return;
    }
    enum Choice { Cancel, WholeEvent, HalfHour };
    auto* alert = new toolkit::Alert(tr("编辑事项"), wholeEventText(row, *run),
                                     [this, row, run](toolkit::Alert&, int choice) {
                                         if (choice == WholeEvent) presentEditor(row.event, shownDay_, run);
                                         if (choice == HalfHour) openEditor(row.event);
                                     },
                                     tr("取消"), {tr("整个事项"), tr("只这半小时")});
    alert->show();
}

void MainScreen::offerRemoval(const model::SlotRow& row) {
    if (row.isFree()) return;
    // What a removal does to the store, then the list and the chart as the store now is.
    const auto remove = [this](const std::function<void()>& removal) {
        std::optional<QString> refusal;
        try {
            removal();
        } catch (const model::StoreError& error) {
            refusal = toolkit::text(error.what());
        }
        showDay(shownDay_);
        if (refusal) (new toolkit::Alert(tr("删除失败,没有删除任何记录"), *refusal, {}, tr("确定")))->show();
    };
    const auto halfHour = [row] { model::EventRemoval::removeSlot(model::EventStore::instance(), row); };
    const auto run = wholeEventOf(row);
    toolkit::Alert* alert = nullptr;
    if (!run || run->slotCount() < 2) {
        const QString what = toolkit::text(model::calendar::edgeTextOf(row.start) + " - " +
                                           model::calendar::edgeTextOf(row.end) + "  " + row.event->name);
        alert = new toolkit::Alert(tr("删除该事项?"), what,
                                   [remove, halfHour](toolkit::Alert&, int index) {
                                       if (index == 1) remove(halfHour);
                                   },
                                   tr("取消"), {tr("删除")});
    } else {
        enum Choice { Cancel, WholeEvent, HalfHour };
        const model::Date date = cal::dateOf(shownDay_);
        // Found again in the store when the person answers, by the rule that found it here.
        const model::SlotEdge at(slotOf(row).value_or(run->from.index()));
        alert = new toolkit::Alert(
            tr("删除该事项?"), wholeEventText(row, *run),
            [remove, halfHour, date, at](toolkit::Alert&, int choice) {
                if (choice == WholeEvent)
                    remove(
                        [date, at] { model::EventRemoval::removeWholeEvent(model::EventStore::instance(), date, at); });
                if (choice == HalfHour) remove(halfHour);
            },
            tr("取消"), {tr("删除整个事项"), tr("只删这半小时")});
    }
    alert->show();
}

void MainScreen::openEditorOnSlot(const model::SlotRow& row) { presentEditor(eventOrRange(row), row.start); }

int MainScreen::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(dayRows_.size()); }

int MainScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return kRowHeight; }

toolkit::TableViewCell* MainScreen::cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& path) {
    auto* cell = static_cast<SlotCell*>(table.dequeueReusableCell(QStringLiteral("SlotCell")));
    if (!cell) cell = new SlotCell(QStringLiteral("SlotCell"));
    cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
    cell->clearContentView();
    cell->setOpenBlock([this](const model::SlotRow& row) { showEventCard(row); });
    cell->setRemoveBlock([this](const model::SlotRow& row) { offerRemoval(row); });
    if (static_cast<std::size_t>(path.row) < dayRows_.size())
        cell->setRow(dayRows_[static_cast<std::size_t>(path.row)]);
    return cell;
}

void MainScreen::chooseFromViewMenu(PeriodKind kind) {
    periodKind_ = kind;
    if (kind == PeriodKind::Day)
        showDayChooser();
    else
        showPeriodChooser();
}

void MainScreen::showDayChooser() {
    if (!dayChooser_) {
        // The whole chooser, button row included, sits above the bottom edge.
        const int height = recording::BottomChooser::kHeight;
        dayChooser_ = new recording::DayChooser(QRect(0, view()->height() - height, 320, height), view());
        dayChooser_->setDelegate(this);
    }
    dayChooser_->setParent(view());
    dayChooser_->show();
    dayChooser_->raise();
}

void MainScreen::didChooseDay(const std::string&, model::Moment date, recording::DayChooser*) {
    if (dayChooser_) dayChooser_->hide();
    showChosenDay(date);
}

void MainScreen::showChosenDay(model::Moment date) {
    const std::string day = cal::formatMoment(date, cal::kIsoDatePattern);
    periodTitle_->setLayout(PeriodTitle::Layout::TwoLines);
    periodTitle_->setUpperText(toolkit::text(day));
    periodTitle_->setLowerText(toolkit::text(cal::relativeDayText(day, clock_())));
    viewMenuTable_->hide();
    removePeriodGrid();
    placeContent();
    showDay(date);
}

void MainScreen::showPeriodChooser() {
    auto* sheet = new toolkit::ActionSheet(QStringLiteral("\n\n\n\n\n\n\n\n\n"));
    auto* done = new toolkit::Button(sheet->container());
    done->setGeometry(0, 0, 320, 30);
    done->setText(tr("完成"));
    done->setBackgroundColor(rgb(0xAAAAAA));
    done->setTitleColor(Qt::white);
    done->setFont(toolkit::systemFont(15));
    connect(done, &QAbstractButton::clicked, this, [this] { applyPeriodChoice(); });
    periodPicker_ = new toolkit::PickerView(sheet->container());
    periodPicker_->setGeometry(0, 30, 320, 100);
    periodPicker_->setShowsSelectionIndicator(true);
    periodPicker_->setBackgroundColor(rgb(0xE1E1E1));
    periodPicker_->setDataSource(this);
    periodPicker_->setDelegate(this);
    // The wheels open on the period chosen last, at first the one running now.
    periodYear_ = static_cast<int>(cal::dateOf(periodDate_).year());
    periodPicker_->reloadAllComponents();
    periodPicker_->selectRow(periodYear_ - kFirstChosenYear, 0, false);
    periodPicker_->selectRow(periodRow(), 1, false);
    // Left with Escape, the sheet takes back what its wheels already showed in the title.
    const model::Moment shownPeriod = periodDate_;
    const PeriodTitle::Layout layout = periodTitle_->layout();
    const QString upper = periodTitle_->upperText(), lower = periodTitle_->lowerText();
    connect(sheet, &toolkit::ActionSheet::dismissed, this, [=, this](int index) {
        if (index != toolkit::ActionSheet::kCancelIndex) return;
        periodDate_ = shownPeriod;
        periodTitle_->setLayout(layout);
        periodTitle_->setUpperText(upper);
        periodTitle_->setLowerText(lower);
    });
    periodSheet_ = sheet;
    sheet->showInWindow();
}

void MainScreen::applyPeriodChoice() {
    if (periodSheet_) periodSheet_->dismissWithClickedButtonIndex(0, true);
    periodPicker_ = nullptr;
    if (periodKind_ == PeriodKind::Day) return;
    viewMenuTable_->hide();
    // The grid comes first, so that the day list is not loaded again on the way.
    Q_EMIT periodChosen(periodKind_, periodDate_);
    resetTable();
}

int MainScreen::numberOfComponentsInPickerView(toolkit::PickerView*) { return 2; }

int MainScreen::periodRow() const {
    const model::Date date = cal::dateOf(periodDate_);
    if (periodKind_ == PeriodKind::Month) return static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    const std::vector<model::Date> weeks = cal::weeksOfYear(periodYear_);
    const auto at = std::find(weeks.begin(), weeks.end(), cal::mondayOf(date));
    return at == weeks.end() ? 0 : static_cast<int>(at - weeks.begin());
}

int MainScreen::numberOfRowsInComponent(toolkit::PickerView*, int component) {
    if (component == 0) return static_cast<int>(cal::dateOf(clock_()).year()) - kFirstChosenYear + 1;
    switch (periodKind_) {
    case PeriodKind::Week: return static_cast<int>(cal::weeksOfYear(periodYear_).size());
    case PeriodKind::Month: return static_cast<int>(cal::monthNamesOfYear().size());
    case PeriodKind::Day: break;
    }
    return 0;
}

QString MainScreen::titleForRow(toolkit::PickerView*, int row, int component) {
    if (component == 0) return QString::number(kFirstChosenYear + row);
    if (periodKind_ == PeriodKind::Week) {
        const auto weeks = cal::weeksOfYear(periodYear_);
        if (row < 0 || static_cast<std::size_t>(row) >= weeks.size()) return {};
        return toolkit::text(cal::weekName(weeks[static_cast<std::size_t>(row)]));
    }
    return toolkit::text(cal::monthNamesOfYear().at(static_cast<std::size_t>(row)));
}

int MainScreen::widthForComponent(toolkit::PickerView*, int) { return view()->width() / 2; }

int MainScreen::rowHeightForComponent(toolkit::PickerView*, int) { return 40; }

void MainScreen::didSelectRow(toolkit::PickerView* picker, int row, int component) {
    if (component == 0) {
        // Another year: the same week number or month in it, as far as it has one.
        periodYear_ = kFirstChosenYear + row;
        const int chosen = picker->selectedRow(1);
        picker->reloadComponent(1);
        const int last = picker->numberOfRowsInComponent(1) - 1;
        picker->selectRow(std::clamp(chosen, 0, last), 1, false);
        row = std::clamp(chosen, 0, last);
    }
    if (periodKind_ == PeriodKind::Month) {
        periodDate_ = cal::monthOfYear(row, periodYear_).value_or(periodDate_);
        periodTitle_->setLayout(PeriodTitle::Layout::OneLine);
        periodTitle_->setUpperText(toolkit::text(cal::formatMoment(periodDate_, "yyyy-MM")));
    } else if (periodKind_ == PeriodKind::Week) {
        const auto weeks = cal::weeksOfYear(periodYear_);
        if (row >= 0 && static_cast<std::size_t>(row) < weeks.size())
            periodDate_ = cal::noonOf(weeks[static_cast<std::size_t>(row)]);
        periodTitle_->setLayout(PeriodTitle::Layout::OneLine);
        // Another year's week says which year it is in.
        const bool thisYear = periodYear_ == static_cast<int>(cal::dateOf(clock_()).year());
        periodTitle_->setUpperText(thisYear ? tr("第%1周").arg(row + 1)
                                            : tr("%1年第%2周").arg(periodYear_).arg(row + 1));
    }
}

}  // namespace tolvane::app
