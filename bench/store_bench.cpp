// Day and month loads on a store holding ten years of fully recorded days,
// against the same store without the start index and against the floor: one
// indexed SELECT of the month's rows on an open connection.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

#include "model/EventRecorder.h"
#include "model/MOVADAO.h"
#include "model/MOVAUitl.h"
#include "model/REDIDuvoRozezud.h"
#include "model/TimeRecord.h"
#include "platform/Folders.h"
#include "support/RatioReporter.h"

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::REDIDuvoRozezud;
using tolvane::model::MOVADAO;
using tolvane::model::Moment;
using tolvane::model::Record;
using tolvane::model::Records;

constexpr const char* kCategories[] = {"高效工作", "尽情娱乐", "休息放松", "强迫工作", "无效工作"};

struct Stores {
    fs::path indexed;    // a TOLVANE_HOME with the full store
    fs::path unindexed;  // a TOLVANE_HOME with a copy lacking the index
    Moment month;        // a day in the middle of the data
};

void useHome(const fs::path& home) { ::setenv("TOLVANE_HOME", home.c_str(), 1); }

Moment day(const std::string& iso) { return *cal::convertToDateFrom(iso + " 12:00", "yyyy-MM-dd HH:mm"); }

const Stores& stores() {
    static const Stores built = [] {
        Stores s;
        std::string pattern = (fs::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        const fs::path root = ::mkdtemp(pattern.data());
        s.indexed = root / "indexed";
        s.unindexed = root / "unindexed";
        s.month = day("2021-06-15");

        useHome(s.indexed);
        MOVADAO& store = MOVADAO::instance();
        long long id = 0;
        std::size_t rows = 0;
        store.performBatch([&] {
            for (Moment d = day("2016-01-01"); d < day("2026-01-01"); d = cal::addDays(d, 1)) {
                for (const Record& slot : tolvane::model::MOVAUitl::getEventsByDateWithOneDay(d)) {
                    Record record = slot;
                    record["eventId"] = std::to_string(++id);
                    record["category"] = kCategories[id % 5];
                    record["name"] = "事项 " + std::to_string(id % 97);
                    record["description"] = "";
                    record["actor"] = "";
                    record["location"] = "";
                    record["lastmodify"] = "2026-01-01 00:00:00 +0000";
                    store.insertEventsByDate(record);
                    ++rows;
                }
            }
            return true;
        });
        store.closeConnection();
        std::fprintf(stderr, "store: %zu event rows over ten years\n", rows);

        fs::create_directories(s.unindexed / "Documents");
        fs::copy_file(s.indexed / "Documents" / "MOVA.sqlite", s.unindexed / "Documents" / "MOVA.sqlite");
        sqlite3* db = nullptr;
        sqlite3_open((s.unindexed / "Documents" / "MOVA.sqlite").c_str(), &db);
        sqlite3_exec(db, "DROP INDEX event_start", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return s;
    }();
    return built;
}

void BM_DayLoad(benchmark::State& state) {
    useHome(stores().indexed);
    MOVADAO& store = MOVADAO::instance();
    const Moment d = stores().month;
    for (auto _ : state) benchmark::DoNotOptimize(tolvane::model::TimeRecord::loadDay(store, d));
}

void monthLoad(benchmark::State& state, const fs::path& home) {
    useHome(home);
    MOVADAO& store = MOVADAO::instance();
    const Moment d = stores().month;
    for (auto _ : state)
        benchmark::DoNotOptimize(tolvane::model::TimeRecord::loadPeriod(store, cal::setCurrentMonthDay(d)));
}

void BM_MonthLoad(benchmark::State& state) { monthLoad(state, stores().indexed); }
void BM_MonthLoadWithoutIndex(benchmark::State& state) { monthLoad(state, stores().unindexed); }

// The floor: the month's rows in one indexed query, each column read as text.
void BM_MonthSelectFloor(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((stores().indexed / "Documents" / "MOVA.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM event WHERE start BETWEEN ?1 AND ?2", -1, &query, nullptr);
    const Records month = cal::setCurrentMonthDay(stores().month);
    const std::string first = month.front().at("start"), last = std::to_string(std::stoll(month.back().at("end")) - 1);
    std::size_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(query);
        sqlite3_bind_text(query, 1, first.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(query, 2, last.c_str(), -1, SQLITE_STATIC);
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

BENCHMARK(BM_DayLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthLoadWithoutIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthSelectFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TOLVANE_LOG", "0", 1);
    benchmark::Initialize(&argc, argv);
    stores();
    tolvane::bench::RatioReporter reporter({{"BM_MonthLoadWithoutIndex", "BM_MonthLoad"},
                                            {"BM_MonthLoad", "BM_MonthSelectFloor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(stores().indexed.parent_path(), error);
}
