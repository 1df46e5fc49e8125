// How fast the event editor and its category menu come up: from the tap to the
// first frame painted with them (the whole window rendered), against rendering
// the same window with nothing opened (the cost of a frame alone).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "recording/EventEditor.h"
#include "recording/PopMenu.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"
#include "toolkit/Animation.h"
#include "toolkit/Button.h"
#include "toolkit/NavigationController.h"
#include "toolkit/TableView.h"
#include "toolkit/Window.h"

namespace {

namespace fs = std::filesystem;
using tolvane::app::MainScreen;
using tolvane::recording::EventEditor;

// Finishes launching, takes the navigation stack's top controller as the main screen and renders
// the window once, so the first measured frame is not the very first render.
struct Launched {
    tolvane::app::AppDelegate delegate;
    MainScreen* screen = nullptr;
    Launched() {
        delegate.didFinishLaunching();
        screen = static_cast<MainScreen*>(delegate.mainNav()->topViewController());
        delegate.window()->grab();
    }
    // Null when nothing is presented or the presented controller is not an EventEditor; the
    // benchmarks use this to check that a tap opened the editor.
    EventEditor* editor() const { return dynamic_cast<EventEditor*>(screen->presentedViewController()); }
};

// Made on first use and dropped before the application object goes: a window
// outliving QApplication crashes the process on its way out.
std::unique_ptr<Launched>& launched() {
    static std::unique_ptr<Launched> instance;
    return instance;
}

// Lazily built on first use; main resets it after the benchmarks, while QApplication still exists.
Launched& app() {
    if (!launched()) launched() = std::make_unique<Launched>();
    return *launched();
}

// Clicks at the centre of the widget's own rectangle.
void tap(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

void BM_FrameOnly(benchmark::State& state) {
    auto& a = app();
    // The baseline: one whole-window render with nothing opened.
    for (auto _ : state) benchmark::DoNotOptimize(a.delegate.window()->grab());
}

void BM_OpenEditor(benchmark::State& state) {
    auto& a = app();
    for (auto _ : state) {
        tap(a.screen->addButton());
        benchmark::DoNotOptimize(a.delegate.window()->grab());
        state.PauseTiming();
        // Checked outside the timing; a missing editor ends the run with an error.
        if (!a.editor()) {
            state.SkipWithError("the editor did not open");
            break;
        }
        // Cancels, then runs pending events and deferred deletions so the dismissed editor is gone
        // before the next tap.
        a.editor()->cancel();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Opens the editor once, untimed; each iteration taps row 3 of section 0 of its form and dismisses
// the menu outside the timing.
void BM_OpenCategoryMenu(benchmark::State& state) {
    auto& a = app();
    tap(a.screen->addButton());
    EventEditor* editor = a.editor();
    if (!editor) {
        state.SkipWithError("the editor did not open");
        return;
    }
    for (auto _ : state) {
        tap(editor->formTable()->cellForRow({0, 3}));
        benchmark::DoNotOptimize(a.delegate.window()->grab());
        state.PauseTiming();
        tolvane::recording::PopMenu::dismissMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    // Closes the editor so the shared window returns to the main screen for any later benchmark.
    editor->cancel();
    QCoreApplication::processEvents();
}

BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCategoryMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

// QT_QPA_PLATFORM is set without overwriting, so a value the caller exported wins over
// "offscreen".
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TOLVANE_LOG", "0", 1);
    const fs::path home = tolvane::bench::temporaryHome("tolvane-editor-bench");
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    QApplication application(argc, argv);
    tolvane::toolkit::Animation::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    tolvane::bench::RatioReporter reporter(
        {{"BM_OpenEditor", "BM_FrameOnly"}, {"BM_OpenCategoryMenu", "BM_FrameOnly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The window goes before QApplication is destroyed at the end of main.
    launched().reset();
    std::error_code error;
    // The error_code overload, so a failed removal does not throw on the way out.
    fs::remove_all(home, error);
}
