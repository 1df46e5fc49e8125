// The week and month grid and the chart on a store of ten fully recorded
// years, with the chart pause at zero:
// - a 31-day month from "完成" to the first frame painted with its grid,
//   against a plain QTableWidget filled with the same 34 × 31 texts and colours
//   and painted once (with and without the same month's load from the store);
// - the grid turned sideways by one column: the frame;
// - the chart tab's appearance: the file read, the screen built, the frame.
// Each frame is the whole window rendered, as in the editor benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "app/PeriodTitle.h"
#include "chart/ChartScreen.h"
#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/TimeRecord.h"
#include "overview/PeriodGridScreen.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"
#include "toolkit/ActionSheet.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/Display.h"
#include "toolkit/NavigationController.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Style.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::calendar;
using tolvane::app::MainScreen;
using tolvane::app::PeriodKind;

void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

struct Launched {
    tolvane::app::AppDelegate delegate;
    MainScreen* screen = nullptr;
    Launched() {
        delegate.didFinishLaunching();
        screen = static_cast<MainScreen*>(delegate.mainNav()->topViewController());
        screen->periodGrid()->setChartPause(std::chrono::milliseconds(0));
        delegate.window()->grab();
    }
    tolvane::overview::PeriodGridScreen* grid() const { return screen->periodGrid(); }

    // Until the grid's rows are on screen, sleeping between events.
    void waitForGrid() const {
        while (grid()->isLoading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // The view menu, "按月显示" and its wheel, left on January: all but "完成".
    void openMonthChooser() const {
        tap(screen->periodTitle());
        tap(screen->viewMenuTable()->cellForRow({0, 1}));
    }
    tolvane::toolkit::Button* doneButton() const {
        return screen->periodSheet()->container()->findChild<tolvane::toolkit::Button*>();
    }
};

// Made on first use and dropped before the application object goes.
std::unique_ptr<Launched>& launched() {
    static std::unique_ptr<Launched> instance;
    return instance;
}

Launched& app() {
    if (!launched()) launched() = std::make_unique<Launched>();
    return *launched();
}

// January of this year: 31 fully recorded days.
tolvane::model::Moment january() { return *cal::monthOfYear(0, static_cast<int>(cal::dateOf(cal::now()).year())); }

void BM_FrameOnly(benchmark::State& state) {
    auto& a = app();
    for (auto _ : state) benchmark::DoNotOptimize(a.delegate.window()->grab());
}

// January from its "完成" to the frame painted with its grid, after `before`
// (untimed) has readied the window for it.
template <typename Before>
void monthFromDone(benchmark::State& state, Before before) {
    for (auto _ : state) {
        state.PauseTiming();
        // What a running program's event loop would have deleted by now (the
        // last chooser's sheet): taps sent straight to a widget, outside any
        // loop, leave it to be deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        before();
        Launched& a = app();
        a.openMonthChooser();
        tolvane::toolkit::Button* done = a.doneButton();
        state.ResumeTiming();
        tap(done);
        a.waitForGrid();
        benchmark::DoNotOptimize(a.delegate.window()->grab());
    }
    if (app().grid()->days().size() != 31) state.SkipWithError("not a 31-day month");
}

// The month chosen again and again: the rows reuse their cells.
void BM_MonthFromDone(benchmark::State& state) {
    monthFromDone(state, [] {});
}

// January right after April, a month of another length.
void BM_MonthAfterA30DayMonth(benchmark::State& state) {
    monthFromDone(state, [] {
        Launched& a = app();
        a.screen->showPeriodGrid(PeriodKind::Month, *cal::monthOfYear(3, static_cast<int>(cal::dateOf(cal::now()).year())));
        a.waitForGrid();
        a.delegate.window()->grab();
    });
}

// The first month a freshly opened window shows: every row is built.
void BM_MonthFirstTime(benchmark::State& state) {
    monthFromDone(state, [] {
        launched().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

// The peer: one QTableWidget, as big as the grid on screen, refilled with the
// month's names on their category colours and painted. Like the grid's window,
// whose load ends through the event loop, it has its frame painted there by
// the loop and then grabbed.
struct Peer {
    QWidget window;
    QTableWidget* table = new QTableWidget(&window);
    Peer() {
        window.resize(tolvane::toolkit::Display::size());
        table->setGeometry(0, 109, 320, 459);
        window.show();
    }
    void fill(const tolvane::model::TimeRecord::PeriodGrid& grid) {
        table->clearContents();
        table->setRowCount(tolvane::model::slots::kSlotCount);
        table->setColumnCount(static_cast<int>(grid.dayCount()));
        for (int slot = 0; slot < tolvane::model::slots::kSlotCount; ++slot)
            for (int day = 0; day < static_cast<int>(grid.dayCount()); ++day) {
                const auto& entry = grid.entry(static_cast<std::size_t>(slot), static_cast<std::size_t>(day));
                auto* item = new QTableWidgetItem(entry.event ? QString::fromStdString(entry.event->name) : QString());
                if (entry.event && entry.event->category.isKnown())
                    item->setBackground(tolvane::toolkit::rgb(entry.event->category.color()));
                table->setItem(slot, day, item);
            }
    }
};

// The month already loaded; with `throughLoop` false the table is grabbed
// without the loop's frame, painted once only.
void peerFromGrid(benchmark::State& state, bool throughLoop) {
    app();
    Peer peer;
    const auto grid =
        tolvane::model::TimeRecord::loadPeriod(tolvane::model::EventStore::instance(), cal::monthDaySpans(january()));
    for (auto _ : state) {
        peer.fill(grid);
        if (throughLoop) QCoreApplication::processEvents();
        benchmark::DoNotOptimize(peer.window.grab());
    }
}

void BM_PeerTableWidget(benchmark::State& state) { peerFromGrid(state, true); }
void BM_PeerTableWidgetGrabOnly(benchmark::State& state) { peerFromGrid(state, false); }

void BM_PeerTableWidgetWithLoad(benchmark::State& state) {
    app();
    Peer peer;
    for (auto _ : state) {
        peer.fill(tolvane::model::TimeRecord::loadPeriod(tolvane::model::EventStore::instance(),
                                                         cal::monthDaySpans(january())));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(peer.window.grab());
    }
}

// One column sideways, back and forth across the month.
void BM_ScrollOneColumn(benchmark::State& state) {
    auto& a = app();
    a.screen->showPeriodGrid(PeriodKind::Month, january());
    a.waitForGrid();
    tolvane::toolkit::ScrollView* scroll = a.grid()->scrollView();
    scroll->setContentOffset(QPoint(0, 0));
    int step = 85;
    for (auto _ : state) {
        const QPoint next = scroll->contentOffset() + QPoint(step, 0);
        if (next.x() > scroll->maximumOffset().x() || next.x() < 0) step = -step;
        scroll->setContentOffset(scroll->contentOffset() + QPoint(step, 0));
        benchmark::DoNotOptimize(a.delegate.window()->grab());
    }
}

// The chart tab chosen over the month grid: the file read, the screen built, the frame.
void BM_ChartAppearance(benchmark::State& state) {
    auto& a = app();
    a.screen->showPeriodGrid(PeriodKind::Month, january());
    a.waitForGrid();
    for (auto _ : state) {
        a.screen->chooseTab(MainScreen::Tab::Chart);
        benchmark::DoNotOptimize(a.delegate.window()->grab());
        state.PauseTiming();
        a.screen->chooseTab(MainScreen::Tab::Record);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    if (a.screen->chart()->legend().size() != 5) state.SkipWithError("no legend");
}

BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PeerTableWidget)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PeerTableWidgetGrabOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_PeerTableWidgetWithLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_MonthFromDone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_MonthAfterA30DayMonth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_MonthFirstTime)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ScrollOneColumn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ChartAppearance)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TOLVANE_LOG", "0", 1);
    const fs::path home = tolvane::bench::temporaryHome("tolvane-period-bench");
    const std::size_t rows = tolvane::bench::fillTenYears(home, cal::now());
    std::fprintf(stderr, "store: %zu event rows over ten years\n", rows);
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    QApplication application(argc, argv);
    tolvane::toolkit::Animation::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    tolvane::bench::RatioReporter reporter({{"BM_MonthFromDone", "BM_PeerTableWidget"},
                                            {"BM_MonthFromDone", "BM_PeerTableWidgetGrabOnly"},
                                            {"BM_MonthFromDone", "BM_PeerTableWidgetWithLoad"},
                                            {"BM_MonthAfterA30DayMonth", "BM_PeerTableWidgetWithLoad"},
                                            {"BM_MonthFirstTime", "BM_PeerTableWidgetWithLoad"},
                                            {"BM_ScrollOneColumn", "BM_FrameOnly"},
                                            {"BM_ChartAppearance", "BM_FrameOnly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    launched().reset();
    std::error_code error;
    fs::remove_all(home, error);
}
