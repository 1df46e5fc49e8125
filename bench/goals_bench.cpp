// The goal list with 10,000 goals in the store (a person who keeps every goal
// for years): how long the list takes to appear (the store's query, the rows
// and the first painted frame) against the query alone, and the frame time
// while a row follows a finger, against a frame with nothing moving.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "goals/GoalListScreen.h"
#include "model/EventStore.h"
#include "platform/Preferences.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"
#include "toolkit/Animation.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"
#include "ui/SwipeCell.h"

namespace {

namespace fs = std::filesystem;
using tolvane::goals::GoalListScreen;
constexpr int kGoals = 10000;

void fillGoals() {
    auto& store = tolvane::model::EventStore::instance();
    store.performBatch([&] {
        for (int i = 1; i <= kGoals; ++i) {
            const tolvane::model::Goal goal{std::to_string(i), "2026年06月01日前", "第" + std::to_string(i) + "个目标",
                                            tolvane::model::GoalState::Open};
            store.insertGoal(goal);
        }
        return true;
    });
}

struct Launched {
    tolvane::app::AppDelegate delegate;
    tolvane::app::MainScreen* main = nullptr;
    GoalListScreen* list = nullptr;
    Launched() {
        delegate.didFinishLaunching();
        main = static_cast<tolvane::app::MainScreen*>(delegate.mainNav()->topViewController());
        main->openGoals();
        QCoreApplication::processEvents();
        list = dynamic_cast<GoalListScreen*>(delegate.mainNav()->topViewController());
        delegate.window()->grab();
    }
};

std::unique_ptr<Launched>& launched() {
    static std::unique_ptr<Launched> instance;
    return instance;
}

Launched& app() {
    if (!launched()) launched() = std::make_unique<Launched>();
    return *launched();
}

void BM_GoalQuery(benchmark::State& state) {
    auto& store = tolvane::model::EventStore::instance();
    for (auto _ : state) {
        auto goals = store.goals(tolvane::model::GoalState::Open);
        if (goals.size() != static_cast<std::size_t>(kGoals)) state.SkipWithError("the store lacks the goals");
        benchmark::DoNotOptimize(goals);
    }
}

// What a return to the list costs: the open goals loaded, the rows laid out, a frame painted.
void BM_GoalListAppears(benchmark::State& state) {
    auto& a = app();
    if (!a.list) {
        state.SkipWithError("the goal list did not open");
        return;
    }
    for (auto _ : state) {
        a.list->notifyWillAppear(false);
        benchmark::DoNotOptimize(a.delegate.window()->grab());
    }
    state.counters["rows"] = a.list->tableView()->numberOfRowsInSection(0);
}

void BM_FrameOnly(benchmark::State& state) {
    auto& a = app();
    for (auto _ : state) benchmark::DoNotOptimize(a.delegate.window()->grab());
}

// One pointer step of a drag on a row (with its timestamp 16 ms after the last)
// and the frame that shows it. The row swings between two places past the start.
void BM_RowFollowsDrag(benchmark::State& state) {
    auto& a = app();
    tolvane::toolkit::TableView* table = a.list->tableView();
    table->setContentOffset(0);
    auto* cell = dynamic_cast<tolvane::ui::SwipeCell*>(table->cellForRow({0, 0}));
    if (!cell) {
        state.SkipWithError("no row to drag");
        return;
    }
    QWidget* target = cell->frontView()->childAt(250, 22);
    if (!target) target = cell->frontView();
    QPoint at = target->mapFrom(cell, QPoint(250, 22));
    QTest::mousePress(target, Qt::LeftButton, {}, at, 50);
    for (int i = 0; i < 6; ++i) {
        at.rx() -= 10;
        QTest::mouseMove(target, at, 16);
    }
    std::vector<double> frames;
    int direction = -1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        at.rx() += 6 * direction;
        direction = -direction;
        QTest::mouseMove(target, at, 16);
        benchmark::DoNotOptimize(a.delegate.window()->grab());
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    QTest::mouseRelease(target, Qt::LeftButton, {}, at, 16);
    a.list->hideMenuAnimated(false);
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    state.counters["median_frame_ms"] = frames[frames.size() / 2];
}

BENCHMARK(BM_GoalQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoalListAppears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowFollowsDrag)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TOLVANE_LOG", "0", 1);
    const fs::path home = tolvane::bench::temporaryHome("tolvane-goals-bench");
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    QApplication application(argc, argv);
    tolvane::toolkit::Animation::setEnabled(false);
    fillGoals();
    benchmark::Initialize(&argc, argv);
    tolvane::bench::RatioReporter reporter(
        {{"BM_GoalListAppears", "BM_GoalQuery"}, {"BM_RowFollowsDrag", "BM_FrameOnly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    launched().reset();
    std::error_code error;
    fs::remove_all(home, error);
}
