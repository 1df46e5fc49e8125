// The window's start-up and its day reload, on a store holding ten years of
// fully recorded days up to today.
//
// Start-up: process start to the first painted frame of the main screen,
// against a bare Qt window of the same size started the same way (the floor).
// Day reload: what the main screen does each time it appears (load today, lay
// it over the slots, rewrite the chart file, reload the list), against the
// model's day load alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/AppDelegate.h"
#include "app/MainScreen.h"
#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/TimeRecord.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"
#include "toolkit/Animation.h"
#include "toolkit/NavigationController.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::calendar;

const fs::path& home() {
    static const fs::path folder = [] {
        fs::path h = tolvane::bench::temporaryHome("tolvane-window-bench");
        const std::size_t rows = tolvane::bench::fillTenYears(h, cal::now());
        std::fprintf(stderr, "store: %zu event rows, ten years up to today\n", rows);
        return h;
    }();
    return folder;
}

long long monotonicNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Launch {
    double seconds = -1;
    double residentMb = -1;
};

// Starts `program`, reads what it reports at its first frame, waits for it to end.
// `language` is TOLVANE_LANG for the program ("zh" or "en").
Launch launch(const char* program, const char* language = "zh") {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "TOLVANE_REPORT_FIRST_FRAME=1", "TOLVANE_LOG=0",
                                    "TOLVANE_HOME=" + home().string(), std::string("TOLVANE_LANG=") + language};
    for (const char* keep : {"PATH", "HOME", "TZ", "TOLVANE_RESOURCES", "XDG_RUNTIME_DIR"})
        if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};

    const long long started = monotonicNow();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    Launch result;
    if (spawned == 0) {
        FILE* out = ::fdopen(pipeFds[0], "r");
        long long frame = 0;
        long residentKb = 0;
        if (out && std::fscanf(out, "first-frame %lld\nrss-kb %ld", &frame, &residentKb) == 2) {
            result.seconds = static_cast<double>(frame - started) / 1e9;
            result.residentMb = static_cast<double>(residentKb) / 1024.0;
        }
        if (out) std::fclose(out);
        int status = 0;
        ::waitpid(pid, &status, 0);
    } else {
        ::close(pipeFds[0]);
    }
    return result;
}

void firstFrame(benchmark::State& state, const char* program) {
    home();
    double resident = 0;
    for (auto _ : state) {
        const Launch run = launch(program);
        if (run.seconds < 0) {
            state.SkipWithError("the program reported no first frame");
            return;
        }
        state.SetIterationTime(run.seconds);
        resident = run.residentMb;
    }
    state.counters["resident_MB"] = resident;
}

void BM_FirstFrameTolvane(benchmark::State& state) { firstFrame(state, TOLVANE_BENCH_APP); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The first frame in English against Chinese: the same program started in
// either language by turns (Chinese first in even rounds, English first in
// odd ones), so that a slower or faster stretch of the machine falls on both.
// Each iteration is one round; the medians and their ratio are the counters.
void BM_FirstFrameEnglishAgainstChinese(benchmark::State& state) {
    home();
    std::vector<double> chinese;
    std::vector<double> english;
    for (auto _ : state) {
        const bool englishFirst = chinese.size() % 2 == 1;
        const Launch first = launch(TOLVANE_BENCH_APP, englishFirst ? "en" : "zh");
        const Launch second = launch(TOLVANE_BENCH_APP, englishFirst ? "zh" : "en");
        if (first.seconds < 0 || second.seconds < 0) {
            state.SkipWithError("the program reported no first frame");
            return;
        }
        (englishFirst ? english : chinese).push_back(first.seconds);
        (englishFirst ? chinese : english).push_back(second.seconds);
        state.SetIterationTime(first.seconds + second.seconds);
    }
    const double zh = median(chinese);
    const double en = median(english);
    state.counters["zh_median_ms"] = zh * 1e3;
    state.counters["en_median_ms"] = en * 1e3;
    state.counters["en_over_zh"] = en / zh;
    std::fprintf(stderr,
                 "first frame, median of %zu starts each: Chinese %.2f ms, English %.2f ms, English/Chinese %.3f\n",
                 chinese.size(), zh * 1e3, en * 1e3, en / zh);
}
void BM_FirstFrameBareQtWindow(benchmark::State& state) { firstFrame(state, TOLVANE_BENCH_BARE_WINDOW); }

void BM_DayReloadOnAppearance(benchmark::State& state) {
    ::setenv("TOLVANE_HOME", home().c_str(), 1);
    tolvane::app::AppDelegate delegate;
    delegate.didFinishLaunching();
    auto* screen = delegate.mainNav()->topViewController();
    for (auto _ : state) screen->notifyWillAppear(false);
}

void BM_DayLoadModelOnly(benchmark::State& state) {
    ::setenv("TOLVANE_HOME", home().c_str(), 1);
    auto& store = tolvane::model::EventStore::instance();
    const auto today = cal::now();
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::model::TimeRecord::loadDay(store, today));
}

BENCHMARK(BM_FirstFrameTolvane)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstFrameBareQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstFrameEnglishAgainstChinese)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_DayReloadOnAppearance)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DayLoadModelOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TOLVANE_LOG", "0", 1);
    QApplication application(argc, argv);
    tolvane::toolkit::Animation::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    home();
    tolvane::bench::RatioReporter reporter(
        {{"BM_FirstFrameTolvane", "BM_FirstFrameBareQtWindow"}, {"BM_DayReloadOnAppearance", "BM_DayLoadModelOnly"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(home(), error);
}
