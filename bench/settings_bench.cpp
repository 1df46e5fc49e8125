// How fast the settings screens come up: from the tap to the first frame
// painted with the pushed screen (the whole window rendered), against
// rendering the same window with nothing pushed (the cost of a frame alone).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "app/SideMenuButton.h"
#include "settings/SettingsScreen.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"
#include "toolkit/Animation.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace {

namespace fs = std::filesystem;
using tolvane::app::MainScreen;
using tolvane::app::SideMenu;

// The constructor runs the launch and takes the top screen of the main navigation as the
// MainScreen without checking its type. It then opens the side menu and renders the window once
// before any timing starts.
struct Launched {
    tolvane::app::AppDelegate delegate;
    MainScreen* screen = nullptr;
    Launched() {
        delegate.didFinishLaunching();
        screen = static_cast<MainScreen*>(delegate.mainNav()->topViewController());
        // The side menu stays open while its entries' screens come and go.
        screen->toggleSideMenu();
        delegate.window()->grab();
    }
    tolvane::toolkit::NavigationController* nav() const { return delegate.mainNav(); }
};

// Dropped before the application object goes.
std::unique_ptr<Launched>& launched() {
    // Created lazily by app() on the first benchmark that runs and shared by all of them. The side
    // menu opened at launch therefore stays open across benchmarks.
    static std::unique_ptr<Launched> instance;
    return instance;
}

Launched& app() {
    if (!launched()) launched() = std::make_unique<Launched>();
    return *launched();
}

// Sends a left click to the centre of the widget.
void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

// Times `push` and the frame that shows it; pops back to `depth` untimed.
void measurePush(benchmark::State& state, const std::function<void(Launched&)>& push, std::size_t depth) {
    auto& a = app();
    for (auto _ : state) {
        // Each timed iteration covers the push and one full render of the window.
        push(a);
        benchmark::DoNotOptimize(a.delegate.window()->grab());
        state.PauseTiming();
        // The push must add exactly one screen above `depth`. Otherwise the run is marked as
        // skipped and the loop stops.
        if (a.nav()->depth() != depth + 1) {
            state.SkipWithError("nothing was pushed");
            break;
        }
        // The pop runs without animation. Pending deferred deletions are then processed while
        // timing is paused, so their cost does not fall into a later timed iteration.
        a.nav()->popViewController(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// This is the baseline: a full render of the window with nothing pushed.
void BM_FrameOnly(benchmark::State& state) {
    auto& a = app();
    for (auto _ : state) benchmark::DoNotOptimize(a.delegate.window()->grab());
}

void BM_PushSettings(benchmark::State& state) {
    measurePush(
        state, [](Launched& a) { tap(a.screen->sideMenu()->entry(SideMenu::Entry::Settings)); }, 1);
}

void BM_PushAbout(benchmark::State& state) {
    measurePush(
        state, [](Launched& a) { tap(a.screen->sideMenu()->entry(SideMenu::Entry::About)); }, 1);
}

void BM_PushMoreApps(benchmark::State& state) {
    auto& a = app();
    tap(a.screen->sideMenu()->entry(SideMenu::Entry::Settings));
    // The tap should have left a SettingsScreen on top. If it did not, the benchmark is skipped.
    auto* settings = dynamic_cast<tolvane::settings::SettingsScreen*>(a.nav()->topViewController());
    if (!settings) {
        state.SkipWithError("the settings did not open");
        return;
    }
    measurePush(
        state, [settings](Launched&) { settings->openMoreApps(); }, 2);
    // Pops the untimed Settings screen, so the benchmarks that follow start from the main screen
    // again.
    a.nav()->popViewController(false);
}

BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PushSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PushAbout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PushMoreApps)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TOLVANE_LOG", "0", 1);
    const fs::path home = tolvane::bench::temporaryHome("tolvane-settings-bench");
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    // The QApplication must exist before the first benchmark calls app().
    QApplication application(argc, argv);
    tolvane::toolkit::Animation::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    // Each push benchmark is printed over BM_FrameOnly. For example, 3.00x means a push plus its
    // frame took three times as long as a frame alone.
    tolvane::bench::RatioReporter reporter(
        {{"BM_PushSettings", "BM_FrameOnly"}, {"BM_PushAbout", "BM_FrameOnly"}, {"BM_PushMoreApps", "BM_FrameOnly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Drops the launched app while the QApplication still exists.
    launched().reset();
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing.
    fs::remove_all(home, error);
}
