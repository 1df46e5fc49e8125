/*
 * Tests the event store against a real SQLite file: reading by start time, how texts and numbers
 * land in the file, goals, identifier allocation, refused writes and an unreadable file, and a
 * reader thread running beside writes. Each test works through the fixture's `store`, while
 * `column` opens a second, plain connection to see what any other program reading the file would
 * find. Ranges are checked as half-open, with starts compared as numbers. Failures are expected as
 * `StoreError` with a given kind, and a store over a file that is no database must throw on every
 * read and write while leaving the file's bytes as they were.
 */
#include <atomic>
#include <fstream>
#include <limits>
#include <set>
#include <sqlite3.h>
#include <thread>

#include "model/Slots.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TimeRecord.h"

namespace tolvane::model {
namespace {

namespace fs = std::filesystem;
using testsupport::local;
using testsupport::utc;

class Store : public testsupport::StoreTest {};

// Reads the whole file as raw bytes; used to prove the unreadable file was never written.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a plain SQLite connection (another program) finds in the file: one
// column of the answer's rows.
std::vector<std::string> column(const std::string& sql, int index = 0) {
    // A fresh connection on each call, independent of the store's own.
    sqlite3* db = nullptr;
    std::vector<std::string> values;
    // On a failed open the answer is simply empty, so the caller's comparison fails instead of the
    // test crashing.
    if (sqlite3_open(EventStore::databasePath().c_str(), &db) != SQLITE_OK) return values;
    sqlite3_stmt* query = nullptr;
    // If preparing fails, `query` stays null and the loop is skipped; finalizing a null statement
    // is a no-op in SQLite.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK)
        while (sqlite3_step(query) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(query, index);
            // A NULL column comes back as "", so NULL and empty text look the same here.
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return values;
}

// A set, so comparisons ignore the order of the rows and count each identifier once.
std::set<std::string> ids(const std::vector<Event>& events) {
    std::set<std::string> found;
    for (const Event& e : events) found.insert(e.id);
    return found;
}

TEST_F(Store, EveryReadByTimeUsesTheIndexOnTheStartsNumber) {
    // The store's first read is what creates the file, so this must come before the raw connection
    // opens it; `sqlite3_open` on a missing path would itself create an empty file.
    EXPECT_TRUE(store.allEvents().empty());
    ASSERT_TRUE(fs::exists(EventStore::databasePath()));
    std::string plan;
    // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; the rows are joined so a single
    // search covers the whole plan.
    for (const std::string& step :
         column("EXPLAIN QUERY PLAN SELECT * FROM event WHERE CAST(start AS INTEGER) >= 1 AND "
                "CAST(start AS INTEGER) < 2 ORDER BY CAST(start AS INTEGER), rowid",
                3))
        plan += step;
    EXPECT_NE(plan.find("event_start_instant"), std::string::npos) << plan;
    // SQLite reports a temporary B-tree when it must sort; its absence shows the index order
    // already serves the ORDER BY, rowid tie-break included.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "the index gives the order: " << plan;
    // The tables keep their shape for whatever else reads the file.
    EXPECT_EQ(column("SELECT name FROM pragma_table_info('event')"),
              (std::vector<std::string>{"eventId", "start", "end", "category", "name", "description", "actor",
                                        "location", "lastmodify"}));
}

TEST_F(Store, RangeQueryTakesTheWholeDayButNotItsUpperBound) {
    // The day has 34 slots, so `slots[0]` and `slots[33]` are its first and last.
    const std::vector<SlotRow> slots = slots::freeSlots(local("2014-05-01 12:00"));
    const Moment dayStart = local("2014-05-01 07:00"), dayEnd = local("2014-05-01 23:59");
    const Event first = event("1", slots[0].start, slots[0].end);
    store.insertEvent(first);
    store.insertEvent(event("2", slots[33].start, slots[33].end));
    // With the range half-open, an event starting exactly at `dayEnd` stays out, as does event 4
    // on the next day.
    store.insertEvent(event("3", dayEnd, dayEnd));  // starts exactly at the upper bound
    store.insertEvent(event("4", local("2014-05-02 07:00"), local("2014-05-02 07:30")));

    const std::vector<Event> day = store.eventsStartingBetween(dayStart, dayEnd);
    EXPECT_EQ(ids(day), (std::set<std::string>{"1", "2"}));
    // The first row is the earliest start, and it must equal the inserted event in every field.
    EXPECT_EQ(day.front(), first);  // every column comes back
    EXPECT_EQ(store.allEvents().size(), 4u);
    // Stored as the decimal text of their seconds, as the file has always held them.
    EXPECT_EQ(column("SELECT start FROM event WHERE eventId = '1'"),
              std::vector<std::string>{std::to_string(first.start.time_since_epoch().count())});
}

// Starts of every length and sign, and the bounds between them: text order
// would put 999999999 after 1000000000 and -1 after -2.
TEST_F(Store, StartsCompareAsNumbersAcrossLengthsAndSigns) {
    // Ascending starts: negative ones (-3600 for 1969-12-31 23:00), zero, 600, and pairs on either
    // side of a change in digit count, such as 2001-09-09 01:30 and 02:00 UTC at 999999000 and
    // 1000000800 seconds, on up to twelve-digit starts.
    const Moment instants[] = {utc(1900, 5, 4, 0, 0),  utc(1960, 3, 1, 1, 0),   utc(1969, 12, 31, 23, 0),
                               Moment{},               utc(1970, 1, 1, 0, 10), utc(2001, 9, 9, 1, 30),
                               utc(2001, 9, 9, 2, 0),  utc(2026, 5, 4, 1, 0),  utc(2286, 11, 20, 17, 0),
                               utc(5138, 11, 16, 9, 0), utc(9999, 12, 31, 15, 0)};
    int id = 0;
    for (const Moment instant : instants)
        store.insertEvent(event(std::to_string(++id), instant, instant + std::chrono::minutes(30)));
    const std::size_t count = std::size(instants);
    for (std::size_t from = 0; from < count; ++from)
        for (std::size_t until = from; until <= count; ++until) {
            const Moment low = instants[from];
            const Moment high = until == count ? EventStore::kLatest : instants[until];
            std::set<std::string> expected;
            for (std::size_t i = from; i < until; ++i) expected.insert(std::to_string(i + 1));
            EXPECT_EQ(ids(store.eventsStartingBetween(low, high)), expected) << from << ".." << until;
        }
    // The widest range must return every event, in ascending order of start.
    const std::vector<Event> all = store.eventsStartingBetween(EventStore::kEarliest, EventStore::kLatest);
    ASSERT_EQ(all.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(all[i].start, instants[i]) << "earliest first";

    // A removal takes its range and nothing of any other length or sign.
    EXPECT_EQ(store.removeEventsStartingBetween(instants[5], instants[7]), 2);
    EXPECT_EQ(ids(store.allEvents()), (std::set<std::string>{"1", "2", "3", "4", "5", "8", "9", "10", "11"}));
    // Removes ids 1 to 3, the three negative starts, and leaves id 4 at zero.
    EXPECT_EQ(store.removeEventsStartingBetween(instants[0], instants[3]), 3);
    EXPECT_EQ(ids(store.allEvents()), (std::set<std::string>{"4", "5", "8", "9", "10", "11"}));
}

TEST_F(Store, TextsAreStoredExactlyAsTyped) {
    const Moment start = local("2014-05-01 07:00"), end = local("2014-05-01 07:30");
    // Texts shaped like SQL, a column name, quotes, and CJK text with a newline; each must come
    // back byte for byte.
    for (const std::string& name :
         {std::string("\"); DROP TABLE event; --"), std::string("name"), std::string("it's \"quoted\""),
          std::string("start"), std::string("读书\n第二行")}) {
        SCOPED_TRACE(name);
        // The same text also goes in as the category, whose stored name must come back unchanged;
        // `people` gets the name of another column.
        Event record = event("1", start, end, name, name);
        record.description = name;
        record.people = "category";
        // The first pass inserts and the later ones update the same id "1", so `updateEvent` must
        // keep every text as well, and one row remains throughout.
        if (store.allEvents().empty())
            store.insertEvent(record);
        else
            store.updateEvent(record);
        const std::vector<Event> stored = store.allEvents();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0], record);
        EXPECT_EQ(stored[0].category.storedName(), name);
    }
}

TEST_F(Store, GoalsMoveFromOpenToAchieved) {
    // The deadline is free text and is stored as given.
    Goal open{.id = "1", .deadline = "2026年06月01日前", .title = "Run 10 km", .state = GoalState::Open};
    Goal other{.id = "2", .deadline = "2026年07月01日前", .title = "Read", .state = GoalState::Open};
    store.insertGoal(open);
    store.insertGoal(other);
    EXPECT_EQ(store.goals(GoalState::Open).size(), 2u);
    EXPECT_TRUE(store.goals(GoalState::Achieved).empty());

    // Only the state changes; `goals(state)` must then list the goal under its new state alone.
    open.state = GoalState::Achieved;
    store.updateGoal(open);
    ASSERT_EQ(store.goals(GoalState::Open).size(), 1u);
    EXPECT_EQ(store.goals(GoalState::Open)[0].id, "2");
    ASSERT_EQ(store.goals(GoalState::Achieved).size(), 1u);
    EXPECT_EQ(store.goals(GoalState::Achieved)[0], open);
}

TEST_F(Store, UpdatesOfUnknownIdentifiersChangeNothing) {
    const Event stored = event("1", local("2014-05-01 07:00"), local("2014-05-01 07:30"));
    store.insertEvent(stored);
    // Updates whose id matches no row must neither add a row nor throw.
    store.updateEvent(event("99", Moment{}, Moment{}, "other"));
    store.updateGoal({.id = "5", .deadline = "", .title = "", .state = GoalState::Achieved});
    ASSERT_EQ(store.allEvents().size(), 1u);
    EXPECT_EQ(store.allEvents()[0], stored);
    EXPECT_TRUE(store.goals(GoalState::Achieved).empty());
}

TEST_F(Store, AWriteTheStoreRefusesThrowsAndWritesNothing) {
    // Id "7" now exists, so the second insert of "7" is a duplicate.
    store.insertEvent(event("7", Moment{}, Moment{}));
    try {
        store.insertEvent(event("7", local("2014-05-01 07:00"), local("2014-05-01 07:30")));
        ADD_FAILURE() << "a duplicate identifier was taken";
    } catch (const StoreError& error) {
        // The kind tells a refused write apart from an unavailable store, and the message must say
        // that nothing changed.
        EXPECT_EQ(error.kind(), StoreError::Kind::WriteFailed);
        EXPECT_NE(std::string(error.what()).find("nothing was changed"), std::string::npos) << error.what();
    }
    EXPECT_EQ(store.allEvents().size(), 1u);
    // A transaction whose work throws takes back what it wrote before.
    EXPECT_THROW(store.performBatch([&] {
        store.insertEvent(event("8", Moment{}, Moment{}));
        store.insertEvent(event("7", Moment{}, Moment{}));
        return true;
    }),
                 StoreError);
    EXPECT_EQ(ids(store.allEvents()), std::set<std::string>{"7"});
}

// Identifiers of removed records never come back, whatever becomes of the
// counter in the preferences; the counter's own edges give no odd numbers.
TEST_F(Store, IdentifiersRiseAboveEverythingTheStoreEverGave) {
    constexpr long long kMost = std::numeric_limits<long long>::max();
    // Allocates inside a batch and stores an event under the id it gets. The answers show one more
    // than the larger of the counter and the highest id given so far: 0 gives 1, 1 gives 2, 40
    // gives 41.
    const auto allocate = [&](long long counter) {
        long long id = 0;
        store.performBatch([&] {
            id = store.allocateEventId(counter);
            store.insertEvent(event(std::to_string(id), Moment{}, Moment{}));
            return true;
        });
        return id;
    };
    EXPECT_EQ(allocate(0), 1);
    EXPECT_EQ(allocate(1), 2);
    EXPECT_EQ(allocate(40), 41);
    // All rows are gone, yet the store still knows it gave 41.
    store.removeEventsStartingBetween(EventStore::kEarliest, EventStore::kLatest);
    EXPECT_EQ(allocate(0), 42) << "a counter set aside does not give 41 again";
    EXPECT_EQ(allocate(-5), 43) << "a negative counter counts as none";
    // A goal is counted on its own.
    store.performBatch([&] { return store.allocateGoalId(0) == 1; });
    // The largest identifier is given once; after it there is none.
    EXPECT_EQ(allocate(kMost - 1), kMost);
    EXPECT_THROW(allocate(0), StoreError);
    EXPECT_THROW(allocate(kMost), StoreError);
}

TEST_F(Store, ARemovedDatabaseIsSeededAgain) {
    // The file is deleted under an open store; the next read must find it empty and create it
    // again, and id "1" can then be used again.
    store.insertEvent(event("1", Moment{}, Moment{}));
    fs::remove(EventStore::databasePath());
    EXPECT_TRUE(store.allEvents().empty());
    EXPECT_TRUE(fs::exists(EventStore::databasePath()));
    store.insertEvent(event("1", Moment{}, Moment{}));
    EXPECT_EQ(store.allEvents().size(), 1u);
}

TEST_F(Store, AnUnreadableDatabaseIsReportedAndNeverWritten) {
    // The parent folder is made so the garbage can sit exactly where the store looks for its
    // database.
    fs::create_directories(EventStore::databasePath().parent_path());
    // 8192 bytes of 'x', which carry no SQLite header, so opening must fail.
    const std::string garbage(8192, 'x');
    {
        std::ofstream out(EventStore::databasePath(), std::ios::binary);
        out << garbage;
    }
    EXPECT_FALSE(store.isAvailable());
    EXPECT_FALSE(store.openError().empty());
    // Reads say so instead of answering as if the store were empty.
    EXPECT_THROW(store.allEvents(), StoreError);
    EXPECT_THROW(store.goals(GoalState::Open), StoreError);
    try {
        // Laying out a day must pass the store's error on, with its kind, its path and the message
        // prefix, rather than show an empty day.
        TimeRecord::loadDay(store, local("2014-05-01 12:00"));
        ADD_FAILURE() << "a day was laid out from a store that cannot be read";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Unavailable);
        EXPECT_EQ(error.path(), EventStore::databasePath());
        EXPECT_NE(std::string(error.what()).find("the store could not be opened: "), std::string::npos);
    }
    // So do writes.
    EXPECT_THROW(store.insertEvent(event("1", Moment{}, Moment{})), StoreError);
    EXPECT_THROW(store.insertGoal({.id = "1", .deadline = "", .title = ""}), StoreError);
    EXPECT_THROW(store.performBatch([] { return true; }), StoreError);
    // After every refused write, the file must still hold exactly the garbage.
    EXPECT_EQ(slurp(EventStore::databasePath()), garbage);
}

TEST_F(Store, ABackgroundLoadAndMainThreadWritesDoNotInterleave) {
    const Moment day = local("2014-05-01 12:00");
    const std::vector<SlotRow> slots = slots::freeSlots(day);
    // Atomic because the background thread sets it while the main thread runs.
    std::atomic<bool> wrong{false};
    std::thread background([&] {
        for (int i = 0; i < 200; ++i) {
            // Every layout of the day must have 34 rows, however many events have been written so
            // far; any other count is treated as a read that saw a half-finished write.
            const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
            if (rows.size() != 34) wrong = true;
        }
    });
    for (int i = 0; i < 34; ++i) store.insertEvent(event(std::to_string(i + 1), slots[i].start, slots[i].end));
    background.join();
    EXPECT_FALSE(wrong);
    // After the join, the last slot's row must hold the 34th event.
    EXPECT_EQ(TimeRecord::loadDay(store, day)[33].event.value().id, "34");
}

}  // namespace
}  // namespace tolvane::model
