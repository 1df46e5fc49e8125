// Day and month loads on a store holding ten years of fully recorded days,
// against the floor: one indexed SELECT of the month's rows on an open
// connection, by the starts' numbers as the store compares them, and by their
// texts as it once did.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "model/Calendar.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/TimeRecord.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::calendar;
using tolvane::model::EventStore;
using tolvane::model::Moment;
using tolvane::model::Period;

struct Stores {
    fs::path indexed;  // a TOLVANE_HOME with the full store
    Moment month;      // a day in the middle of the data
};

void useHome(const fs::path& home) { ::setenv("TOLVANE_HOME", home.c_str(), 1); }

Moment day(const std::string& iso) { return *cal::parseMoment(iso + " 12:00", "yyyy-MM-dd HH:mm"); }

const Stores& stores() {
    static const Stores built = [] {
        Stores s;
        const fs::path root = tolvane::bench::temporaryHome("tolvane-bench");
        s.indexed = root / "indexed";
        s.month = day("2021-06-15");
        const std::size_t rows = tolvane::bench::fillTenYears(s.indexed, day("2025-12-31"));
        std::fprintf(stderr, "store: %zu event rows over ten years\n", rows);
        return s;
    }();
    return built;
}

void BM_DayLoad(benchmark::State& state) {
    useHome(stores().indexed);
    EventStore& store = EventStore::instance();
    const Moment d = stores().month;
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::model::TimeRecord::loadDay(store, d));
}

void monthLoad(benchmark::State& state, const fs::path& home) {
    useHome(home);
    EventStore& store = EventStore::instance();
    const Moment d = stores().month;
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::model::TimeRecord::loadPeriod(store, cal::monthDaySpans(d)));
}

void BM_MonthLoad(benchmark::State& state) { monthLoad(state, stores().indexed); }

// The floor: the month's rows in one indexed query, each column read as text.
// By number, or (as the store once compared them) by text: the month's starts
// are all of one length here, where text order is time order.
void selectFloor(benchmark::State& state, const char* sql, bool byText) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((stores().indexed / "Documents" / "MOVA.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &query, nullptr);
    const Period month = cal::monthDaySpans(stores().month);
    const long long first = month.front().start.time_since_epoch().count();
    const long long last = month.back().end.time_since_epoch().count() - 1;
    const std::string firstText = std::to_string(first), lastText = std::to_string(last);
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(query);
        if (byText) {
            sqlite3_bind_text(query, 1, firstText.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(query, 2, lastText.c_str(), -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(query, 1, first);
            sqlite3_bind_int64(query, 2, last);
        }
        rows = 0;
        while (sqlite3_step(query) == SQLITE_ROW) {
            for (int c = 0; c < 9; ++c) benchmark::DoNotOptimize(sqlite3_column_text(query, c));
            ++rows;
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

void BM_MonthSelectFloor(benchmark::State& state) {
    selectFloor(state, "SELECT * FROM event WHERE CAST(start AS INTEGER) BETWEEN ?1 AND ?2", false);
}
void BM_MonthSelectByText(benchmark::State& state) {
    selectFloor(state, "SELECT * FROM event WHERE start BETWEEN ?1 AND ?2", true);
}

BENCHMARK(BM_DayLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthSelectFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthSelectByText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TOLVANE_LOG", "0", 1);
    benchmark::Initialize(&argc, argv);
    stores();
    tolvane::bench::RatioReporter reporter(
        {{"BM_MonthLoad", "BM_MonthSelectFloor"}, {"BM_MonthSelectFloor", "BM_MonthSelectByText"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(stores().indexed.parent_path(), error);
}
