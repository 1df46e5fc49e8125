// Export, import and report on the ten-year store (about 124,000 records), as
// whole `tolvane` processes against the sqlite3 shell doing the nearest thing:
// its own -json output of the table, its .import of the CSV export into a
// table, and one GROUP BY query for the report. The import reads the JSON
// export into an empty store; a second import reads a file of 1 GB (an export
// of some 4.7 million records, 1640 to 2026) once, for its memory: an import
// holds one record at a time, so its peak must not grow with the file.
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
#include "model/IsoTime.h"
#include "model/Slots.h"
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
    fs::path exportedCsv;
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
        s.exportedCsv = root / "export.csv";
        runProcess({TOLVANE_BENCH_APP, "export", "--format", "csv"}, s.exportedCsv, s.home);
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

// The sqlite3 shell loading the same records from the CSV export into a
// table of a new file: the nearest thing it does to an import.
void BM_Sqlite3ShellImportCsv(benchmark::State& state) {
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path database = setup().home.parent_path() / ("sqlite3-import-" + std::to_string(round++) + ".sqlite");
        fs::remove(database);
        state.ResumeTiming();
        runProcess({"sqlite3", database.string(), ".import --csv " + setup().exportedCsv.string() + " event"},
                   "/dev/null", setup().home, "sqlite3 .import");
    }
    state.counters["peak_MB"] = peakKilobytes["sqlite3 .import"] / 1024.0;
}
BENCHMARK(BM_Sqlite3ShellImportCsv)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly();

// An export of about 1 GB, written as the export writes it: every slot of
// every day from 1640 on (before 1928 in UTC, Shanghai's offset having had
// seconds), one record a slot, until the file holds 10^9 bytes.
fs::path gigabyteExport() {
    static const fs::path file = [] {
        const fs::path path = setup().home.parent_path() / "gigabyte.json";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::string line;
        long long records = 0;
        std::fputs("[", out);
        constexpr long kBytes = 1000000000;
        for (tolvane::model::Date date = std::chrono::year(1640) / 1 / 1; std::ftell(out) < kBytes - 4096;
             date = cal::addDays(date, 1)) {
            for (const tolvane::model::SlotRow& slot : tolvane::model::slots::freeSlots(date)) {
                if (!slot.hasTime()) continue;
                line = records ? ",\n{\"eventId\":\"" : "\n{\"eventId\":\"";
                line += std::to_string(++records);
                line += "\",\"start\":\"";
                tolvane::model::isoTime::appendTextOf(line, slot.start);
                line += "\",\"end\":\"";
                tolvane::model::isoTime::appendTextOf(line, slot.end);
                line += "\",\"category\":\"高效工作\",\"name\":\"事项 " + std::to_string(records % 97) +
                        "\",\"description\":\"\",\"actor\":\"\",\"location\":\"\",\"lastmodify\":\"2026-01-01 "
                        "00:00:00 +0000\"}";
                std::fwrite(line.data(), 1, line.size(), out);
            }
        }
        std::fputs("\n]\n", out);
        std::fclose(out);
        std::fprintf(stderr, "1 GB export: %ju bytes, %lld records\n", static_cast<std::uintmax_t>(fs::file_size(path)),
                     records);
        return path;
    }();
    return file;
}

void BM_TolvaneImportOneGigabyte(benchmark::State& state) {
    const fs::path file = gigabyteExport();
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path home = setup().home.parent_path() / "import-gigabyte";
        fs::remove_all(home);
        fs::create_directories(home);
        state.ResumeTiming();
        if (runProcess({TOLVANE_BENCH_APP, "import", file.string()}, "/dev/null", home, "import 1 GB") != 0)
            state.SkipWithError("the import failed");
        state.PauseTiming();
        fs::remove_all(home);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakKilobytes["import 1 GB"] / 1024.0;
}
BENCHMARK(BM_TolvaneImportOneGigabyte)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    tolvane::bench::RatioReporter reporter({{"BM_TolvaneExportJson", "BM_Sqlite3ShellJson"},
                                            {"BM_TolvaneImportIntoEmptyStore", "BM_Sqlite3ShellImportCsv"},
                                            {"BM_TolvaneReportTenYears", "BM_Sqlite3ShellGroupBy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Memory, as time is compared above: the import of 1 GB against that of the ten-year export.
    if (peakKilobytes.count("import") && peakKilobytes.count("import 1 GB"))
        std::printf("%-40s / %-40s = %8.2fx (peak memory: %.1f MB of %.1f MB)\n", "BM_TolvaneImportOneGigabyte",
                    "BM_TolvaneImportIntoEmptyStore",
                    static_cast<double>(peakKilobytes["import 1 GB"]) / static_cast<double>(peakKilobytes["import"]),
                    peakKilobytes["import 1 GB"] / 1024.0, peakKilobytes["import"] / 1024.0);
    std::error_code error;
    fs::remove_all(setup().home.parent_path(), error);
    return 0;
}
