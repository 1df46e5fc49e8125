// Every way the program writes the record journals the change, in the
// change's own transaction, and a store that never synced is written exactly
// as before.
#include <gtest/gtest.h>

#include <functional>

#include "model/RunningRecord.h"
#include "model/SyncLine.h"
#include "SyncDevice.h"
#include "support/TestHome.h"

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using testsupport::SyncDevice;
using testsupport::syncDay;
using testsupport::slotEdge;

// Builds an import plan with one record per slot index, each covering just that slot from its edge
// to the next. Each record has category Rest, the given name, a place, and a lastModified text
// made from now.
EventImport::Plan importPlan(const std::vector<int>& slots, const std::string& name, Moment now) {
    EventImport::Plan plan;
    for (const int slot : slots) {
        EventImport::Record record;
        record.slots = {
            slots::slotsBetween(syncDay(slot), slotEdge(slot), SlotEdge(slotEdge(slot).index() + 1)).front()};
        record.texts.category = Category::Kind::Rest;
        record.texts.name = name;
        record.texts.place = "家";
        record.texts.lastModified = EventRecorder::lastModifyText(now);
        plan.records.push_back(std::move(record));
    }
    return plan;
}

// One way of writing the record: what is there before, the write, and how
// many changes it makes.
struct WritePath {
    const char* name;
    // Sets up the state the write meets; it runs before the device's first sync.
    std::function<void(SyncDevice&)> before;
    std::function<void(SyncDevice&)> write;
    // How many outbox lines the write must leave; 0 where it changes nothing in the record.
    int changes;
};

// Slots FROM–TO (edges of the sync tests' first day) recorded as one event.
void recordRange(SyncDevice& d, int from, int to, const std::string& name) {
    EventRecorder::EventDraft draft;
    draft.day = syncDay(from);
    draft.from = SlotEdge(from);
    draft.to = SlotEdge(to);
    draft.name = name;
    draft.category = Category::Kind::Productive;
    ASSERT_TRUE(EventRecorder::recordEvent(d.store(), d.preferences(), draft, d.now()).saved());
}

// A running record of slot 10 on, as `tolvane start` makes it.
RunningRecord::Draft runningDraft() {
    RunningRecord::Draft draft;
    draft.name = "跑着的";
    draft.category = Category::Kind::Productive;
    return draft;
}
// A moment the given number of minutes past the start of the slot.
Moment minutesInto(int slot, int minutes) { return testsupport::slotStart(slot) + std::chrono::minutes(minutes); }

// Open goals are looked at before achieved ones; an empty id comes back when the store has none.
std::string firstGoal(SyncDevice& device) {
    for (const GoalState state : {GoalState::Open, GoalState::Achieved})
        for (const Goal& goal : device.store().goals(state)) return goal.id;
    return {};
}

const std::vector<WritePath>& writePaths() {
    // Built once and shared by the tests below; each test gives every path its own devices and
    // folder. Counts go by slots touched: the range from edge 0 to 3 journals three slots though
    // slot 1 already held a record.
    static const std::vector<WritePath> paths = {
        {"recording a free slot", [](SyncDevice&) {}, [](SyncDevice& d) { d.record(0, "读书"); }, 1},
        {"recording over a recorded slot", [](SyncDevice& d) { d.record(0, "旧的"); },
         [](SyncDevice& d) { d.record(0, "新的", "尽情娱乐", "家"); }, 1},
        {"recording a range over recorded and free slots", [](SyncDevice& d) { d.record(1, "旧的"); },
         [](SyncDevice& d) { recordRange(d, 0, 3, "一段"); }, 3},
        {"importing new records", [](SyncDevice&) {},
         [](SyncDevice& d) {
             // Each planned record covers one slot, so two slots give two changes.
             EventImport::apply(d.store(), d.preferences(), importPlan({0, 1}, "导入", d.now()),
                                EventImport::Existing::Keep);
         },
         2},
        {"importing over a record with --replace", [](SyncDevice& d) { d.record(0, "旧的"); },
         [](SyncDevice& d) {
             EventImport::apply(d.store(), d.preferences(), importPlan({0, 1}, "导入", d.now()),
                                EventImport::Existing::Replace);
         },
         2},
        {"importing a record kept at its own times (off the slots)", [](SyncDevice&) {},
         [](SyncDevice& d) {
             const auto reading = EventImport::readOwnFormat(
                 R"([{"eventId":"1","start":"2026-12-01T09:10:00+08:00","end":"2026-12-01T09:40:00+08:00",)"
                 R"("category":"高效工作","name":"错开的","description":"","actor":"","location":"",)"
                 R"("lastmodify":"2026-12-01 02:00:00 +0000"}])",
                 d.now());
             ASSERT_TRUE(reading.plan) << reading.error;
             const auto summary =
                 EventImport::apply(d.store(), d.preferences(), *reading.plan, EventImport::Existing::Keep);
             // The record starts off the slot edges, so it is kept at its own times and still
             // journals one change.
             ASSERT_EQ(summary.keptAtOwnTimes, 1);
         },
         1},
        {"importing beside a record kept", [](SyncDevice& d) { d.record(0, "旧的"); },
         [](SyncDevice& d) {
             // Keep leaves the recorded slot 0 as it was, so no line is written.
             EventImport::apply(d.store(), d.preferences(), importPlan({0}, "导入", d.now()),
                                EventImport::Existing::Keep);
         },
         0},
        {"removing a range of slots", [](SyncDevice& d) { d.recordMany(0, 3, "事"); },
         [](SyncDevice& d) { EventRemoval::removeSlots(d.store(), syncDay(0), SlotEdge(0), SlotEdge(2)); }, 2},
        {"removing the slot of a day row", [](SyncDevice& d) { d.record(4, "事"); },
         [](SyncDevice& d) {
             const SlotRow row{.start = testsupport::slotStart(4), .end = testsupport::slotStart(5), .event = {}};
             EventRemoval::removeSlot(d.store(), row);
         },
         1},
        {"removing a range that holds nothing", [](SyncDevice&) {},
         [](SyncDevice& d) { EventRemoval::removeSlots(d.store(), syncDay(0), SlotEdge(0), SlotEdge(4)); }, 0},
        {"removing one event by its identifier", [](SyncDevice& d) { d.record(3, "一个"); },
         [](SyncDevice& d) { d.store().removeEvent(d.eventsOf(3).at(0).id); }, 1},
        {"a running record filling the slots it reached", [](SyncDevice&) {},
         [](SyncDevice& d) {
             // Starting at minute 0 of slot 10, with now 10 minutes into slot 12, reaches slots
             // 10, 11 and 12: three changes.
             ASSERT_TRUE(RunningRecord::start(d.store(), d.preferences(), runningDraft(), minutesInto(10, 0),
                                              minutesInto(12, 10))
                             .done());
         },
         3},
        {"a stop for an earlier time taking slots back",
         [](SyncDevice& d) {
             RunningRecord::start(d.store(), d.preferences(), runningDraft(), minutesInto(10, 0), minutesInto(13, 1));
         },
         [](SyncDevice& d) {
             // The stop at minute 5 of slot 11 takes back slots the record had reached, and
             // journals two changes for them.
             ASSERT_TRUE(
                 RunningRecord::stop(d.store(), d.preferences(), minutesInto(11, 5), minutesInto(13, 2)).done());
         },
         2},
        {"deleting a whole event", [](SyncDevice& d) { recordRange(d, 20, 23, "整件"); },
         [](SyncDevice& d) { EventRemoval::removeWholeEvent(d.store(), syncDay(21), SlotEdge(21)); }, 3},
        {"an edit of a whole event that leaves some of its slots", [](SyncDevice& d) { recordRange(d, 24, 28, "长的"); },
         [](SyncDevice& d) {
             EventRecorder::EventDraft draft;
             draft.day = syncDay(24);
             draft.from = SlotEdge(25);
             draft.to = SlotEdge(27);
             draft.name = "短了";
             draft.category = Category::Kind::Rest;
             draft.formerSlots = SlotRange{SlotEdge(24), SlotEdge(28)};
             // The event held the four slots of edges 24 to 28; shortening it to 25 to 27 journals
             // a change for each of those four.
             ASSERT_TRUE(EventRecorder::recordEvent(d.store(), d.preferences(), draft, d.now()).saved());
         },
         4},
        {"adding a goal", [](SyncDevice&) {}, [](SyncDevice& d) { d.addGoal("Run 10 km"); }, 1},
        {"editing a goal", [](SyncDevice& d) { d.addGoal("Run 10 km"); },
         [](SyncDevice& d) { d.editGoal(firstGoal(d), "Run 21 km"); }, 1},
        {"marking a goal done", [](SyncDevice& d) { d.addGoal("Run 10 km"); },
         [](SyncDevice& d) { d.markDone(firstGoal(d)); }, 1},
        {"deleting a goal", [](SyncDevice& d) { d.addGoal("Run 10 km"); },
         [](SyncDevice& d) { ASSERT_TRUE(GoalBook::deleteGoal(d.store(), firstGoal(d)).saved()); }, 1},
        {"an event moved to another start", [](SyncDevice& d) { d.record(6, "搬走的"); },
         [](SyncDevice& d) {
             Event moved = d.eventsOf(6).at(0);
             moved.start = testsupport::slotStart(8);
             moved.end = testsupport::slotStart(9);
             // Moving the start empties slot 6 and fills slot 8: a removal and a write.
             d.store().updateEvent(moved);
         },
         2},
    };
    return paths;
}

class SyncWiringTest : public ::testing::Test {
protected:
    SyncWiringTest() : zone("Asia/Shanghai") {}

    // A device of its own for each path, joined to a folder of its own, or never.
    std::unique_ptr<SyncDevice> device(const std::string& name) {
        return std::make_unique<SyncDevice>(home.root() / name);
    }
    fs::path folder(const std::string& name) {
        const fs::path made = home.root() / name;
        fs::create_directories(made);
        return made;
    }

    // Whether the store holds what a change says its slot or goal holds now.
    static bool holds(SyncDevice& device, const JournalEntry& entry) {
        if (const auto* slot = std::get_if<SlotChange>(&entry.change)) {
            const std::vector<Event> events =
                device.store().eventsStartingBetween(slot->start, slot->start + std::chrono::seconds(1));
            if (slot->kind == ChangeKind::Removed) return events.empty();
            return !events.empty() &&
                   std::all_of(events.begin(), events.end(), [&](const Event& e) { return e == slot->event(e.id); });
        }
        const auto& goal = std::get<GoalChange>(entry.change);
        // The local goal id is looked up as the decimal text of the key's number, so key number 7
        // maps to id "7".
        const std::optional<Goal> stored = device.store().goal(std::to_string(goal.goal.number));
        if (goal.kind == ChangeKind::Removed) return !stored;
        return stored && stored->deadline == goal.deadline && stored->title == goal.title &&
               stored->state == goal.state;
    }

    static bool hasSyncTables(const fs::path& store) {
        for (const std::string& table : testsupport::tablesOf(store))
            if (table.find("sync_") != std::string::npos) return true;
        return false;
    }

    testsupport::TestHome home;
    testsupport::ZoneScope zone;
};

TEST_F(SyncWiringTest, EveryWritePathJournalsTheStateItLeaves) {
    // n tags each path's devices and folder, so paths never share a store.
    int n = 0;
    for (const WritePath& path : writePaths()) {
        SCOPED_TRACE(path.name);
        const std::string tag = std::to_string(++n);
        auto writer = device("writer" + tag);
        const fs::path shared = folder("sync" + tag);
        path.before(*writer);
        // Syncing after the setup joins the folder and sends what the setup queued. waiting() is
        // then 0, and the outbox afterwards holds only the write's lines.
        writer->sync(shared);
        ASSERT_EQ(writer->store().journal().waiting(), 0);

        // Moving the clock on by 60000 gives the write later stamps than anything the setup made.
        writer->wall += 60'000;
        path.write(*writer);
        const std::vector<SyncJournal::OutboxLine> lines = writer->store().journal().outbox();
        EXPECT_EQ(static_cast<int>(lines.size()), path.changes);
        for (const SyncJournal::OutboxLine& line : lines) {
            const auto entry = syncLine::readLine(line.line);
            ASSERT_TRUE(entry) << line.line;
            EXPECT_EQ(entry->stamp.device, writer->identity());
            // Every line must be stamped by the writer and match what the store holds after the
            // write.
            EXPECT_TRUE(holds(*writer, *entry)) << line.line;
        }
        // And what was journaled brings another store to the same record.
        auto reader = device("reader" + tag);
        writer->sync(shared);
        reader->sync(shared);
        // A fresh reader syncing from the same folder must end with the writer's content.
        EXPECT_EQ(reader->content(), writer->content());
    }
}

TEST_F(SyncWiringTest, AChangeAndItsJournalLandTogetherOrNotAtAll) {
    int n = 0;
    for (const WritePath& path : writePaths()) {
        // Paths that change nothing never insert into the journal, so the trigger could not make
        // them fail.
        if (path.changes == 0) continue;
        SCOPED_TRACE(path.name);
        const std::string tag = std::to_string(++n);
        auto writer = device("refused" + tag);
        path.before(*writer);
        writer->sync(folder("sync" + tag));
        const SyncDevice::Content before = writer->content();

        // The journal refuses to take anything: so must the change.
        sqlite3* other = nullptr;
        // A second connection to the same file plants a trigger that aborts every insert into
        // sync_outbox.
        ASSERT_EQ(sqlite3_open(writer->storePath().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               "CREATE TRIGGER refuse BEFORE INSERT ON sync_outbox BEGIN SELECT RAISE(ABORT, "
                               "'the journal is full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_THROW(path.write(*writer), StoreError);
        // The throw must leave the record as it was, so the change rolls back together with the
        // journal line it could not write.
        EXPECT_EQ(writer->content(), before);
        ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // With the trigger gone, nothing half-written is left waiting to be sent.
        EXPECT_EQ(writer->store().journal().waiting(), 0);
    }
}

TEST_F(SyncWiringTest, AStoreThatNeverSyncedIsWrittenAsTheSameStoreSynced) {
    int n = 0;
    for (const WritePath& path : writePaths()) {
        SCOPED_TRACE(path.name);
        const std::string tag = std::to_string(++n);
        // Both run the same setup and write; only synced has joined a folder.
        auto plain = device("plain" + tag), synced = device("synced" + tag);
        // The store as the program opens it, with what it adds to every store.
        ASSERT_TRUE(plain->store().isAvailable());
        plain->close();
        // Table names right after the first open: the baseline that the writes may not add to.
        const auto tables = testsupport::tablesOf(plain->storePath());
        synced->sync(folder("sync" + tag));
        for (SyncDevice* d : {plain.get(), synced.get()}) {
            path.before(*d);
            d->wall += 60'000;
            path.write(*d);
        }
        EXPECT_EQ(plain->content(), synced->content());
        plain->close();
        // No write gives the never-synced store any sync_ table.
        EXPECT_FALSE(hasSyncTables(plain->storePath()));
        // Writing added nothing to what opening the store added.
        EXPECT_EQ(testsupport::tablesOf(plain->storePath()), tables);
    }
}

TEST_F(SyncWiringTest, AStoreAlreadyOpenJournalsOnceAnotherProgramHasJoinedIt) {
    auto window = device("window");
    // Recorded before any program has joined the folder, so it is not journaled.
    window->record(0, "打开时就有");
    // Another program (the command line) joins the same file.
    {
        // A second EventStore on the same file joins it to a folder and syncs while window's store
        // stays open.
        EventStore commandLine(window->storePath());
        platform::Preferences preferences(home.root() / "window" / "tolvane.plist");
        ASSERT_EQ(StoreSync(commandLine, folder("Sync"), preferences).run().outcome, SyncReport::Outcome::Done);
    }
    window->record(1, "加入之后");
    // window's store was opened before the join, yet its next write is journaled. The count is 1
    // because the earlier record is not included.
    EXPECT_EQ(window->store().journal().waiting(), 1);
}

TEST_F(SyncWiringTest, TheObserverHearsOfEveryCommittedChangeMadeHereButNotOfWhatASyncBrings) {
    auto d = device("observed");
    auto other = device("other");
    const fs::path shared = folder("Sync");
    int heard = 0;
    // The observer only counts its calls.
    d->store().setChangeObserver([&heard] { ++heard; });
    d->record(0, "还没加入");
    // A write made before joining is heard like any other.
    EXPECT_EQ(heard, 1);
    other->record(1, "别处的");
    other->sync(shared);
    EXPECT_TRUE(d->sync(shared).changedRecord());
    // The sync brings other's record and reports a changed record, but the observer is not called.
    EXPECT_EQ(heard, 1) << "what a sync brings is no change made here";
    d->record(0, "加入之后");
    d->addGoal("Run");
    d->clear(0);
    // Record, add goal and clear are one call each: 1 + 3 = 4.
    EXPECT_EQ(heard, 4);
    // A write that did not land is not heard of.
    EXPECT_THROW(d->store().performBatch([&] {
        d->store().insertGoal({.id = "99", .deadline = "d", .title = "t"});
        throw StoreError(StoreError::Kind::WriteFailed, d->storePath(), "refused");
        return true;
    }),
                 StoreError);
    EXPECT_EQ(heard, 4);
}

}  // namespace
}  // namespace tolvane::model
