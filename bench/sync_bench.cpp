// Sync on the ten-year store (about 124,000 records):
//  - the first sync of another device's ten years into an empty store, against
//    importing the same records from the export's JSON (the other way to
//    bring a whole record over);
//  - a sync that finds one new change, against the naive sync that reads every
//    journal from its start again instead of from where it stopped, and
//    against the floor of any change to the store: one slot saved (a commit,
//    whose flushes to disk take most of the time on a slow disk);
//  - the journal's size against the export's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "model/Calendar.h"
#include "model/EventExport.h"
#include "model/EventImport.h"
#include "model/EventStore.h"
#include "model/StoreSync.h"
#include "model/SyncJournal.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::calendar;
using tolvane::model::StoreSync;

// A store file with its preferences and its connection.
struct Store {
    explicit Store(const fs::path& folder) : folder(folder), preferences(folder / "tolvane.plist") {}
    ~Store() { sqlite3_close(db); }
    void open() { sqlite3_open_v2((folder / "MOVA.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr); }
    tolvane::model::SyncReport sync(const fs::path& syncFolder) {
        return StoreSync(db, syncFolder, preferences).run();
    }
    fs::path folder;
    tolvane::platform::Preferences preferences;
    sqlite3* db = nullptr;
};

// An empty store, as a fresh installation has it.
std::unique_ptr<Store> emptyStore(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(tolvane::platform::Folders::resources() / "MOVA.sqlite", folder / "MOVA.sqlite");
    auto store = std::make_unique<Store>(folder);
    store->open();
    return store;
}

struct Setup {
    fs::path root, syncFolder, exported;
    std::unique_ptr<Store> writer;  // the device whose ten years are in the journal
    std::uintmax_t journalBytes = 0, exportBytes = 0;
    std::size_t rows = 0;
};

Setup& setup() {
    static Setup built = [] {
        Setup s;
        s.root = tolvane::bench::temporaryHome("tolvane-sync-bench");
        const fs::path home = s.root / "writer-home";
        s.rows = tolvane::bench::fillTenYears(home, *cal::parseMoment("2025-12-31 12:00", "yyyy-MM-dd HH:mm"));
        // The export of the same records, as `tolvane export` writes it.
        std::ostringstream exported;
        tolvane::model::EventExport::write(exported, tolvane::model::EventStore::instance(), std::nullopt, std::nullopt,
                                           tolvane::model::EventExport::Format::Json);
        tolvane::model::EventStore::instance().closeConnection();
        s.exportBytes = exported.str().size();
        s.exported = s.root / "export.json";
        std::ofstream(s.exported) << exported.str();

        s.syncFolder = s.root / "Sync";
        fs::create_directories(s.syncFolder);
        s.writer = std::make_unique<Store>(home / "Documents");
        s.writer->open();
        const auto report = s.writer->sync(s.syncFolder);  // joins: the ten years go into its journal
        for (const auto& file : fs::recursive_directory_iterator(s.syncFolder))
            if (file.is_regular_file()) s.journalBytes += file.file_size();
        std::fprintf(stderr, "store: %zu records; journal %d changes, %ju bytes; export %ju bytes: journal/export = %.2f\n",
                     s.rows, report.sent, s.journalBytes, s.exportBytes,
                     static_cast<double>(s.journalBytes) / static_cast<double>(s.exportBytes));
        return s;
    }();
    return built;
}

int fresh = 0;

void BM_FirstSyncOfTenYears(benchmark::State& state) {
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        auto store = emptyStore(s.root / ("first-" + std::to_string(++fresh)));
        state.ResumeTiming();
        const auto report = store->sync(s.syncFolder);
        state.PauseTiming();
        if (report.slotsChanged != static_cast<int>(s.rows)) state.SkipWithError("not every record arrived");
        store.reset();
        fs::remove_all(s.root / ("first-" + std::to_string(fresh)));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSyncOfTenYears)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(false);

void BM_ImportOfTenYears(benchmark::State& state) {
    Setup& s = setup();
    std::string bytes;
    {
        std::ifstream in(s.exported);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path home = s.root / ("import-" + std::to_string(++fresh));
        fs::create_directories(home);
        ::setenv("TOLVANE_HOME", home.c_str(), 1);
        tolvane::platform::Preferences preferences(home / "tolvane.plist");
        state.ResumeTiming();
        const auto reading = tolvane::model::EventImport::readOwnFormat(bytes, cal::now());
        const auto summary = tolvane::model::EventImport::apply(tolvane::model::EventStore::instance(), preferences,
                                                                *reading.plan,
                                                                tolvane::model::EventImport::Existing::Keep);
        state.PauseTiming();
        if (summary.added != static_cast<int>(s.rows)) state.SkipWithError("not every record was imported");
        tolvane::model::EventStore::instance().closeConnection();
        fs::remove_all(home);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportOfTenYears)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A ten-year store that has taken in the writer's ten years.
Store& tenYearReader() {
    static std::unique_ptr<Store> reader = [] {
        auto store = emptyStore(setup().root / "reader");
        store->sync(setup().syncFolder);
        return store;
    }();
    return *reader;
}

// The writer records one change and sends it.
void oneNewChange(std::int64_t round) {
    Setup& s = setup();
    sqlite3* db = s.writer->db;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        tolvane::model::SyncJournal journal(db);
        const std::int64_t start = 1'735'606'800;  // a slot of the store's last day
        const std::string name = "改 " + std::to_string(round);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(db, "UPDATE event SET name = ?1 WHERE start = ?2", -1, &update, nullptr);
        sqlite3_bind_text(update, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, std::to_string(start).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(update);
        sqlite3_finalize(update);
        journal.recordSlot({.start = start,
                            .kind = tolvane::model::ChangeKind::Written,
                            .end = start + 1800,
                            .category = "高效工作",
                            .name = name,
                            .description = "",
                            .actor = "",
                            .location = "",
                            .lastModify = "2026-01-01 00:00:00 +0000"});
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    s.writer->sync(s.syncFolder);
}

std::int64_t rounds = 0;

void BM_SyncOneNewChange(benchmark::State& state) {
    Store& reader = tenYearReader();
    for (auto _ : state) {
        state.PauseTiming();
        oneNewChange(++rounds);
        state.ResumeTiming();
        const auto report = reader.sync(setup().syncFolder);
        if (report.slotsChanged != 1) state.SkipWithError("the change did not arrive");
    }
}
BENCHMARK(BM_SyncOneNewChange)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

// The floor of anything that changes the store: one slot saved, one commit.
void BM_SaveOneSlot(benchmark::State& state) {
    Store& reader = tenYearReader();
    for (auto _ : state) {
        const std::string name = "存 " + std::to_string(++rounds);
        sqlite3_exec(reader.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(reader.db, "UPDATE event SET name = ?1 WHERE start = '1735606800'", -1, &update, nullptr);
        sqlite3_bind_text(update, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(update);
        sqlite3_finalize(update);
        if (sqlite3_changes(reader.db) != 1) state.SkipWithError("no slot was saved");
        sqlite3_exec(reader.db, "COMMIT", nullptr, nullptr, nullptr);
    }
}
BENCHMARK(BM_SaveOneSlot)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

// The naive sync: every journal read from its start each time (what a sync
// without positions would do).
void BM_SyncOneNewChangeReadingEverything(benchmark::State& state) {
    Store& reader = tenYearReader();
    for (auto _ : state) {
        state.PauseTiming();
        oneNewChange(++rounds);
        sqlite3_exec(reader.db, "DELETE FROM sync_file", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        const auto report = reader.sync(setup().syncFolder);
        if (report.slotsChanged != 1) state.SkipWithError("the change did not arrive");
    }
}
BENCHMARK(BM_SyncOneNewChangeReadingEverything)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tolvane::bench::RatioReporter reporter({{"BM_FirstSyncOfTenYears", "BM_ImportOfTenYears"},
                                            {"BM_SyncOneNewChangeReadingEverything", "BM_SyncOneNewChange"},
                                            {"BM_SyncOneNewChange", "BM_SaveOneSlot"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Setup& s = setup();
    std::printf("journal of ten years: %ju bytes, export: %ju bytes, journal/export = %.2fx\n", s.journalBytes,
                s.exportBytes, static_cast<double>(s.journalBytes) / static_cast<double>(s.exportBytes));
    std::error_code error;
    fs::remove_all(s.root, error);
    benchmark::Shutdown();
    return 0;
}
