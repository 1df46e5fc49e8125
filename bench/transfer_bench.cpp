// Export, import and report on the ten-year store (about 124,000 records), as
// whole `tolvane` processes against the sqlite3 shell doing the nearest thing:
// its own -json output of the table, and one GROUP BY query for the report.
// The import (of the JSON export into an empty store) is timed on its own.
// Beside each time, peak_MB is the largest resident memory of the program run.
// Each is run several times and the medians compared: the machine is shared.
// The store's days are those of Asia/Shanghai, whose offset every exported time carries.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <vector>

#include "model/Calendar.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::calendar;

struct Setup {
    fs::path home;
    fs::path database;
    fs::path exported;
};

// The largest resident size of a program run by each benchmark, in kB.
std::map<std::string, long> peakKilobytes;

// Runs a program with standard output going to `out`; answers its exit status.
// Its peak resident memory is kept under `peakOf`, the benchmark's name.
int runProcess(std::vector<std::string> words, const fs::path& out, const fs::path& home,
               const std::string& peakOf = {}) {
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    rusage usage{};
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) ::wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    if (!peakOf.empty()) peakKilobytes[peakOf] = std::max(peakKilobytes[peakOf], usage.ru_maxrss);
    return status;
}

const Setup& setup() {
    static const Setup built = [] {
        Setup s;
        const fs::path root = tolvane::bench::temporaryHome("tolvane-transfer-bench");
        s.home = root / "store";
        const std::size_t rows =
            tolvane::bench::fillTenYears(s.home, *cal::parseMoment("2025-12-31 12:00", "yyyy-MM-dd HH:mm"));
        std::fprintf(stderr, "store: %zu event rows over ten years\n", rows);
        s.database = s.home / "Documents" / "MOVA.sqlite";
        s.exported = root / "export.json";
        runProcess({TOLVANE_BENCH_APP, "export"}, s.exported, s.home);
        std::fprintf(stderr, "export: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(s.exported)));
        return s;
    }();
    return built;
}

void BM_TolvaneExportJson(benchmark::State& state) {
    for (auto _ : state) runProcess({TOLVANE_BENCH_APP, "export"}, "/dev/null", setup().home, "export");
    state.counters["peak_MB"] = peakKilobytes["export"] / 1024.0;
}
BENCHMARK(BM_TolvaneExportJson)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly();

void BM_Sqlite3ShellJson(benchmark::State& state) {
    for (auto _ : state)
        runProcess({"sqlite3", "-json", setup().database.string(), "SELECT * FROM event"}, "/dev/null", setup().home,
                   "sqlite3 -json");
    state.counters["peak_MB"] = peakKilobytes["sqlite3 -json"] / 1024.0;
}
BENCHMARK(BM_Sqlite3ShellJson)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly();

void BM_TolvaneImportIntoEmptyStore(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path home = setup().home.parent_path() / ("import-" + std::to_string(round++));
        fs::remove_all(home);
        fs::create_directories(home);
        state.ResumeTiming();
        if (runProcess({TOLVANE_BENCH_APP, "import", setup().exported.string()}, "/dev/null", home, "import") != 0)
            state.SkipWithError("the import failed");
    }
    state.counters["peak_MB"] = peakKilobytes["import"] / 1024.0;
}
BENCHMARK(BM_TolvaneImportIntoEmptyStore)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

void BM_TolvaneReportTenYears(benchmark::State& state) {
    for (auto _ : state)
        runProcess({TOLVANE_BENCH_APP, "report", "2015-12-29", "2025-12-31"}, "/dev/null", setup().home, "report");
    state.counters["peak_MB"] = peakKilobytes["report"] / 1024.0;
}
BENCHMARK(BM_TolvaneReportTenYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

void BM_Sqlite3ShellGroupBy(benchmark::State& state) {
    for (auto _ : state)
        runProcess(
            {"sqlite3", setup().database.string(), "SELECT category, count(*) / 2.0 FROM event GROUP BY category"},
            "/dev/null", setup().home, "sqlite3 group by");
    state.counters["peak_MB"] = peakKilobytes["sqlite3 group by"] / 1024.0;
}
BENCHMARK(BM_Sqlite3ShellGroupBy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::setenv("TZ", "Asia/Shanghai", 1);
    // The programs it runs keep their diagnostics to themselves.
    ::setenv("TOLVANE_LOG", "0", 1);
    ::tzset();
    setup();
    tolvane::bench::RatioReporter reporter(
        {{"BM_TolvaneExportJson", "BM_Sqlite3ShellJson"}, {"BM_TolvaneReportTenYears", "BM_Sqlite3ShellGroupBy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::error_code error;
    fs::remove_all(setup().home.parent_path(), error);
    return 0;
}
