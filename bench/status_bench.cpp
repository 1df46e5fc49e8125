// How fast `tolvane status` starts against `tolvane day`, each a whole process
// on the ten-year store (about 124,000 records): with a record running since
// the morning, and with none. The clock is pinned (TOLVANE_NOW) in the
// afternoon of the day after the store's last, so that both see the same day
// and every run does the same work. Repetitions are interleaved at random, so
// that the load of the shared machine falls on all alike; medians and their
// ratios. Target: status within 1.2 times day.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "model/Calendar.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::calendar;

struct Setup {
    fs::path running;  // a home with a record running
    fs::path idle;     // the same store with none
};

// Runs the program in a home with its output thrown away; answers whether it succeeded.
bool run(std::vector<std::string> words, const fs::path& home) {
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    words.insert(words.begin(), TOLVANE_BENCH_APP);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const Setup& setup() {
    static const Setup built = [] {
        Setup s;
        const fs::path root = tolvane::bench::temporaryHome("tolvane-status-bench");
        s.idle = root / "idle";
        s.running = root / "running";
        const std::size_t rows =
            tolvane::bench::fillTenYears(s.idle, *cal::parseMoment("2025-12-30 12:00", "yyyy-MM-dd HH:mm"));
        std::fprintf(stderr, "store: %zu event rows over ten years\n", rows);
        fs::copy(s.idle, s.running, fs::copy_options::recursive);
        if (!run({"start", "读书", "高效工作", "--at", "9:10"}, s.running) || !run({"status"}, s.idle))
            std::fprintf(stderr, "status_bench: the record could not be started\n");
        return s;
    }();
    return built;
}

void BM_TolvaneDay(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"day"}, setup().running)) state.SkipWithError("the command failed");
}
BENCHMARK(BM_TolvaneDay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(31)->ReportAggregatesOnly();

void BM_TolvaneStatusRunning(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"status"}, setup().running)) state.SkipWithError("the command failed");
}
BENCHMARK(BM_TolvaneStatusRunning)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(31)->ReportAggregatesOnly();

void BM_TolvaneStatusIdle(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"status"}, setup().idle)) state.SkipWithError("the command failed");
}
BENCHMARK(BM_TolvaneStatusIdle)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(31)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    ::setenv("TZ", "Asia/Shanghai", 1);
    ::setenv("TOLVANE_NOW", "2025-12-31T15:40:00+08:00", 1);
    ::setenv("TOLVANE_LANG", "zh", 1);
    // The programs it runs keep their diagnostics to themselves.
    ::setenv("TOLVANE_LOG", "0", 1);
    ::tzset();
    setup();
    tolvane::bench::RatioReporter reporter(
        {{"BM_TolvaneStatusRunning", "BM_TolvaneDay"}, {"BM_TolvaneStatusIdle", "BM_TolvaneDay"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::error_code error;
    fs::remove_all(setup().idle.parent_path(), error);
    return 0;
}
