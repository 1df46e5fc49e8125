// Sync on the ten-year store (about 124,000 records):
//  - the first sync of another device's ten years into an empty store, against
//    importing the same records from the export's JSON (the other way to
//    bring a whole record over);
//  - a sync that finds one new change, against the naive sync that reads every
//    journal from its start again instead of from where it stopped, and
//    against the floor of any change to the store: one slot's record saved (a
//    commit, whose flushes to disk take most of the time on a slow disk);
//  - a sync that finds nothing new, which writes nothing, against that save;
//  - the journal's size against the export's.
#include <benchmark/benchmark.h>

#include <unistd.h>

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
#include "model/EventRecorder.h"
#include "model/EventStore.h"
#include "model/Slots.h"
#include "model/StoreSync.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "support/RatioReporter.h"
#include "support/TenYearStore.h"

namespace {

namespace fs = std::filesystem;
namespace cal = tolvane::model::calendar;
using tolvane::model::EventStore;
using tolvane::model::StoreSync;

const tolvane::model::Moment kLastDay = *cal::parseMoment("2025-12-31 12:00", "yyyy-MM-dd HH:mm");

// A store file with its preferences and its own store object.
struct Store {
    explicit Store(const fs::path& folder)
        : folder(folder), preferences(folder / "tolvane.plist"), store(folder / "MOVA.sqlite") {}
    tolvane::model::SyncReport sync(const fs::path& syncFolder) { return StoreSync(store, syncFolder, preferences).run(); }
    // One slot of the store's last day recorded again, as the editor's ✓ does.
    void save(const std::string& name) {
        tolvane::model::EventRecorder::EventDraft draft;
        draft.day = cal::dateOf(kLastDay);
        draft.from = tolvane::model::SlotEdge(20);
        draft.to = tolvane::model::SlotEdge(21);
        draft.name = name;
        draft.category = tolvane::model::Category::Kind::Productive;
        tolvane::model::EventRecorder::recordEvent(store, preferences, draft, cal::now());
    }
    fs::path folder;
    tolvane::platform::Preferences preferences;
    EventStore store;
};

// An empty store, as a fresh installation has it.
std::unique_ptr<Store> emptyStore(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(tolvane::platform::Folders::resources() / "MOVA.sqlite", folder / "MOVA.sqlite");
    return std::make_unique<Store>(folder);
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
        s.rows = tolvane::bench::fillTenYears(home, kLastDay);
        // The export of the same records, as `tolvane export` writes it.
        std::ostringstream exported;
        tolvane::model::EventExport::write(exported, EventStore::instance(), std::nullopt, std::nullopt,
                                           tolvane::model::EventExport::Format::Json);
        EventStore::instance().closeConnection();
        s.exportBytes = exported.str().size();
        s.exported = s.root / "export.json";
        std::ofstream(s.exported) << exported.str();

        s.syncFolder = s.root / "Sync";
        fs::create_directories(s.syncFolder);
        s.writer = std::make_unique<Store>(home / "Documents");
        const auto report = s.writer->sync(s.syncFolder);  // joins: the ten years go into its journal
        for (const auto& file : fs::recursive_directory_iterator(s.syncFolder))
            if (file.is_regular_file()) s.journalBytes += file.file_size();
        std::fprintf(stderr, "store: %zu records; journal %d changes, %ju bytes; export %ju bytes\n", s.rows,
                     report.sent, s.journalBytes, s.exportBytes);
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
BENCHMARK(BM_FirstSyncOfTenYears)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_ImportOfTenYears(benchmark::State& state) {
    Setup& s = setup();
    std::string bytes;
    {
        std::ifstream in(s.exported);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = emptyStore(s.root / ("import-" + std::to_string(++fresh)));
        state.ResumeTiming();
        const auto reading = tolvane::model::EventImport::readOwnFormat(bytes, cal::now());
        const auto summary = tolvane::model::EventImport::apply(store->store, store->preferences, *reading.plan,
                                                                tolvane::model::EventImport::Existing::Keep);
        state.PauseTiming();
        if (summary.added != static_cast<int>(s.rows)) state.SkipWithError("not every record was imported");
        store.reset();
        fs::remove_all(s.root / ("import-" + std::to_string(fresh)));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportOfTenYears)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// A ten-year store that has taken in the writer's ten years. The disk is
// given time to write out what the stores of the benchmarks above left
// behind: a commit waits for the file system's journal, and so for that.
Store& tenYearReader() {
    static std::unique_ptr<Store> reader = [] {
        auto store = emptyStore(setup().root / "reader");
        store->sync(setup().syncFolder);
        return store;
    }();
    ::sync();
    return *reader;
}

std::int64_t rounds = 0;

// The writer records one change and sends it.
void oneNewChange() {
    Setup& s = setup();
    s.writer->save("改 " + std::to_string(++rounds));
    s.writer->sync(s.syncFolder);
}

void BM_SyncOneNewChange(benchmark::State& state) {
    Store& reader = tenYearReader();
    for (auto _ : state) {
        state.PauseTiming();
        oneNewChange();
        state.ResumeTiming();
        const auto report = reader.sync(setup().syncFolder);
        if (report.slotsChanged != 1) state.SkipWithError("the change did not arrive");
    }
}
BENCHMARK(BM_SyncOneNewChange)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

// The floor of anything that changes the store: one slot's record rewritten
// (and journaled), one commit.
void BM_SaveOneSlot(benchmark::State& state) {
    Store& reader = tenYearReader();
    const tolvane::model::SlotRow slot = tolvane::model::slots::freeSlots(kLastDay).at(20);
    tolvane::model::Event event = reader.store.eventsStartingBetween(slot.start, slot.end).at(0);
    for (auto _ : state) {
        event.name = "存 " + std::to_string(++rounds);
        reader.store.updateEvent(event);
    }
    // What was saved here goes out, so that the syncs below find nothing of their own to send.
    reader.sync(setup().syncFolder);
}
BENCHMARK(BM_SaveOneSlot)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

void BM_SyncFindingNothing(benchmark::State& state) {
    Store& reader = tenYearReader();
    reader.sync(setup().syncFolder);
    for (auto _ : state) {
        const auto report = reader.sync(setup().syncFolder);
        if (report.storeWritten) state.SkipWithError("a sync that found nothing wrote the store");
    }
}
BENCHMARK(BM_SyncFindingNothing)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

// The naive sync: every journal read from its start each time (what a sync
// without positions would do).
void BM_SyncOneNewChangeReadingEverything(benchmark::State& state) {
    Store& reader = tenYearReader();
    for (auto _ : state) {
        state.PauseTiming();
        oneNewChange();
        reader.store.performBatch([&] {
            reader.store.journal().forgetPositions();
            return true;
        });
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
                                            {"BM_SyncOneNewChange", "BM_SaveOneSlot"},
                                            {"BM_SaveOneSlot", "BM_SyncFindingNothing"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Setup& s = setup();
    std::printf("journal of ten years: %ju bytes, export: %ju bytes, journal/export = %.2fx\n", s.journalBytes,
                s.exportBytes, static_cast<double>(s.journalBytes) / static_cast<double>(s.exportBytes));
    std::error_code error;
    fs::remove_all(s.root, error);
    benchmark::Shutdown();
    return 0;
}
