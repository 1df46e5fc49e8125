#include "overview/PeriodGridScreen.h"

#include <memory>

#include "model/Calendar.h"
#include "model/ChartFile.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/TimeRecord.h"
#include "overview/GridLines.h"
#include "overview/MonthRowCell.h"
#include "overview/WeekRowCell.h"
#include "platform/Log.h"
#include "toolkit/DateText.h"
#include "toolkit/Display.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"
#include "ui/BusyHUD.h"
#include "ui/ViewHelpers.h"

namespace tolvane::overview {

namespace {

namespace cal = model::calendar;
using toolkit::rgb;

const QString kWeekRowIdentifier = QStringLiteral("WeekRow");

// Month rows are pooled by their number of days: going from a month of 30
// days to one of 31 and back finds rows of each length ready.
QString monthRowIdentifier(std::size_t days) { return QStringLiteral("MonthRow%1").arg(days); }

// The grid's rows: row r holds, day by day, slot r of that day.
PeriodGridScreen::Rows rowsOf(const model::TimeRecord::PeriodGrid& grid) {
    PeriodGridScreen::Rows rows(model::slots::kSlotCount);
    for (std::size_t slot = 0; slot < rows.size(); ++slot) {
        rows[slot].reserve(grid.dayCount());
        for (std::size_t day = 0; day < grid.dayCount(); ++day) rows[slot].push_back(grid.entry(slot, day));
    }
    return rows;
}

}  // namespace

PeriodGridScreen::PeriodGridScreen(QObject* parent) : ui::TableScreen(parent), periodDate_(cal::now()) {}

PeriodGridScreen::~PeriodGridScreen() {
    // What is still queued ends at once, without touching the chart file.
    startGeneration();
}

int PeriodGridScreen::scrollViewHeight() { return toolkit::Display::isTall() ? 548 : 460; }

void PeriodGridScreen::viewDidLoad() {
    ui::TableScreen::viewDidLoad();
    scrollView_ = new toolkit::ScrollView(view());
    scrollView_->setGeometry(0, 0, 320, scrollViewHeight());
    scrollView_->setBounces(false);
    toolkit::TableView* table = tableView();
    table->setParent(scrollView_->contentView());
    table->setBackgroundColor(Qt::transparent);
    table->setShowsSeparators(false);
    table->hide();
    // Turned sideways, the rows in view show the columns that came into view.
    connect(scrollView_, &toolkit::ScrollView::didScroll, this, [this] {
        for (const toolkit::IndexPath& path : tableView()->visibleRows())
            showSpanIn(static_cast<GridRowCell*>(tableView()->cellForRow(path)));
    });
}

void PeriodGridScreen::showSpanIn(GridRowCell* cell) const {
    const int left = scrollView_->contentOffset().x();
    cell->setShownSpan(left, left + scrollView_->width());
}

unsigned PeriodGridScreen::startGeneration() {
    unsigned generation;
    {
        std::lock_guard lock(loadMutex_);
        generation = ++generation_;
        hurried_ = false;
    }
    // A stale load waiting out its pause stops waiting.
    pauseWake_.notify_all();
    return generation;
}

bool PeriodGridScreen::isStale(unsigned generation) {
    std::lock_guard lock(loadMutex_);
    return generation != generation_;
}

void PeriodGridScreen::hurry() {
    {
        std::lock_guard lock(loadMutex_);
        hurried_ = true;
    }
    pauseWake_.notify_all();
}

void PeriodGridScreen::discardLoads() {
    startGeneration();
    if (loading_) {
        loading_ = false;
        ui::BusyHUD::hideAllHUDsForView(view(), false);
    }
}

void PeriodGridScreen::load(model::Moment date) {
    view();
    layout_ = nextLayout_;
    periodDate_ = date;
    days_ = layout_ == Layout::Week ? cal::weekDaySpans(date) : cal::monthDaySpans(date);
    rows_.clear();
    shares_.reset();

    // The content is as wide as the days and as tall as the view: it scrolls
    // sideways only; the table scrolls up and down.
    const int width = GridRowCell::widthFor(static_cast<int>(days_.size()));
    scrollView_->setGeometry(0, 0, 320, scrollViewHeight());
    scrollView_->setContentSize(QSize(width, scrollViewHeight()));
    toolkit::TableView* table = tableView();
    table->setGeometry(0, 0, width, scrollViewHeight() - 90);
    placeHeader();
    // Hidden and empty until the rows are there, so nothing reads half a load.
    table->hide();
    table->reloadData();
    // One indicator for loads in quick succession.
    if (!loading_) ui::BusyHUD::showHUDAddedTo(view(), true);
    loading_ = true;

    const unsigned generation = startGeneration();
    const std::chrono::milliseconds pause = chartPause_;
    auto assembled = std::make_shared<model::TimeRecord::PeriodGrid>();
    auto rows = std::make_shared<Rows>();
    auto shares = std::make_shared<std::optional<std::array<std::string, 5>>>();
    auto failure = std::make_shared<std::optional<std::string>>();
    // Assembling the grid, one query a day on the store's connection.
    loads_.async(queue_, [this, generation, days = days_, assembled, rows, shares, failure] {
        if (isStale(generation)) return;
        try {
            *assembled = model::TimeRecord::loadPeriod(model::EventStore::instance(), days);
        } catch (const model::StoreError& error) {
            *failure = error.what();
            return;
        }
        *rows = rowsOf(*assembled);
        // The period's own figures travel with its rows: the chart shows these,
        // whatever else writes the chart data file meanwhile.
        *shares = model::ChartFile::categoryShares(assembled->flat());
    });
    // Then the pause, and the chart data file, unless a newer load came meanwhile
    // or the store could not be read (the chart keeps what it showed).
    loads_.async(queue_, [this, generation, pause, assembled, failure] {
        std::unique_lock lock(loadMutex_);
        pauseWake_.wait_for(lock, pause, [&] { return generation != generation_ || hurried_; });
        if (generation == generation_ && !*failure && !model::ChartFile::writeShares(assembled->flat()))
            platform::log("the chart data file could not be rewritten for the period; it keeps its previous figures");
    });
    loads_.notifyMain([screen = QPointer<PeriodGridScreen>(this), generation, rows, shares, failure] {
        if (screen) screen->finishLoad(generation, std::move(*rows), *shares, *failure);
    });
}

void PeriodGridScreen::finishLoad(unsigned generation, Rows rows, std::optional<std::array<std::string, 5>> shares,
                                  const std::optional<std::string>& failure) {
    if (isStale(generation)) return;
    // Never an empty grid standing in for a store that cannot be read.
    if (failure) showAlert(toolkit::text(*failure));
    rows_ = std::move(rows);
    shares_ = std::move(shares);
    loading_ = false;
    tableView()->show();
    tableView()->reloadData();
    ui::BusyHUD::hideAllHUDsForView(view(), true);
    Q_EMIT loaded();
}

void PeriodGridScreen::placeHeader() {
    const int days = static_cast<int>(days_.size());
    // A header of as many days is only given the new titles.
    if (!header_ || static_cast<int>(headerTitles_.size()) != days) {
        const int width = GridRowCell::widthFor(days);
        header_ = new QWidget;
        header_->resize(width, kHeaderHeight);
        const QColor textColor = rgb(0xC9C9CE);
        const QFont font = toolkit::systemFont(12);
        QLabel* corner = ui::ViewHelpers::label(header_, QRect(0, 0, GridRowCell::kSlotColumnWidth, kHeaderHeight),
                                                textColor, font, Qt::AlignCenter);
        corner->setText(tr("Kerno"));
        headerTitles_.clear();
        std::vector<GridLines::Line> lines;
        for (int i = 0; i < days; ++i) {
            const int x = GridRowCell::kSlotColumnWidth + GridRowCell::kDayColumnWidth * i;
            QLabel* title = ui::ViewHelpers::label(header_, QRect(x, 0, GridRowCell::kDayColumnWidth, kHeaderHeight),
                                                   textColor, font, Qt::AlignCenter);
            title->setWordWrap(true);
            headerTitles_.push_back(title);
            lines.push_back({QRectF(x, 0, 1, kHeaderHeight - 1), rgb(0xAAAAAA, 0.3)});
        }
        // One faint rule under the header for each day, all in the same place.
        for (int i = 0; i < days; ++i) lines.push_back({QRectF(0, kHeaderHeight - 1, width, 1), rgb(0xAAAAAA, 0.1)});
        auto* rules = new GridLines(header_);
        rules->setLines(std::move(lines));
        tableView()->setTableHeaderView(header_);
    }
    // A week's days are named over their dates; a month has only its dates.
    const QString format = layout_ == Layout::Week ? tr("ddd\nyyyy年MM月dd ") : tr("yyyy年MM月dd ");
    for (int i = 0; i < days; ++i) {
        const model::Date date = days_[static_cast<std::size_t>(i)].date;
        const QDate day(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                        static_cast<int>(static_cast<unsigned>(date.day())));
        headerTitles_[static_cast<std::size_t>(i)]->setText(toolkit::dateText(day, format));
    }
}

int PeriodGridScreen::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

int PeriodGridScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return GridRowCell::kRowHeight;
}

toolkit::TableViewCell* PeriodGridScreen::cellForRowAtIndexPath(toolkit::TableView& table,
                                                                const toolkit::IndexPath& path) {
    const auto& entries = rows_.at(static_cast<std::size_t>(path.row));
    GridRowCell* cell = nullptr;
    if (layout_ == Layout::Week) {
        cell = static_cast<GridRowCell*>(table.dequeueReusableCell(kWeekRowIdentifier));
        if (!cell) cell = new WeekRowCell(kWeekRowIdentifier);
    } else {
        const QString identifier = monthRowIdentifier(entries.size());
        auto* month = static_cast<MonthRowCell*>(table.dequeueReusableCell(identifier));
        if (!month) month = new MonthRowCell(identifier);
        // Told first what is in view, a new row only makes those columns.
        showSpanIn(month);
        // Every row has exactly one column per shown day.
        if (month->columnCount() != static_cast<int>(entries.size()))
            month->setColumnCount(static_cast<int>(entries.size()));
        cell = month;
    }
    showSpanIn(cell);
    cell->setTapBlock([this](const model::SlotRow& entry) {
        if (onOpenSlot) onOpenSlot(entry);
    });
    cell->setEntries(entries, path.row);
    return cell;
}

}  // namespace tolvane::overview
