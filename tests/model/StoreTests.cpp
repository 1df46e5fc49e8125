#include <atomic>
#include <fstream>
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
using testsupport::stamp;

class Store : public testsupport::StoreTest {};

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Store, TheFirstOperationSeedsTheDatabaseWithAnIndexedEventTable) {
    EXPECT_FALSE(fs::exists(EventStore::databasePath()));
    EXPECT_TRUE(store.allEvents().empty());
    ASSERT_TRUE(fs::exists(EventStore::databasePath()));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(EventStore::databasePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* plan = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "EXPLAIN QUERY PLAN SELECT * FROM event WHERE start BETWEEN '1' AND '2'", -1,
                                 &plan, nullptr),
              SQLITE_OK);
    std::string detail;
    while (sqlite3_step(plan) == SQLITE_ROW) detail += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
    sqlite3_finalize(plan);
    sqlite3_close(db);
    EXPECT_NE(detail.find("USING INDEX"), std::string::npos) << detail;
}

TEST_F(Store, RangeQueryTakesTheWholeDayButNotItsUpperBound) {
    const std::vector<SlotRow> slots = slots::freeSlots(local("2014-05-01 12:00"));
    const std::string dayStart = stamp("2014-05-01 07:00"), dayEnd = stamp("2014-05-01 23:59");
    const Event first = event("1", slots[0].start, slots[0].end);
    ASSERT_EQ(store.insertEvent(first), 0);
    ASSERT_EQ(store.insertEvent(event("2", slots[33].start, slots[33].end)), 0);
    ASSERT_EQ(store.insertEvent(event("3", dayEnd, dayEnd)), 0);  // starts exactly at the upper bound
    ASSERT_EQ(store.insertEvent(event("4", stamp("2014-05-02 07:00"), stamp("2014-05-02 07:30"))), 0);

    const std::vector<Event> day = store.eventsStartingBetween(dayStart, dayEnd);
    std::set<std::string> ids;
    for (const Event& e : day) ids.insert(e.id);
    EXPECT_EQ(ids, (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(day.front(), first);  // every column comes back
    EXPECT_EQ(store.allEvents().size(), 4u);
}

TEST_F(Store, TextsAreStoredExactlyAsTyped) {
    const std::string start = stamp("2014-05-01 07:00"), end = stamp("2014-05-01 07:30");
    for (const std::string& name :
         {std::string("\"); DROP TABLE event; --"), std::string("name"), std::string("it's \"quoted\""),
          std::string("start"), std::string("读书\n第二行")}) {
        SCOPED_TRACE(name);
        Event record = event("1", start, end, name);
        record.description = name;
        record.people = "category";
        if (store.allEvents().empty())
            ASSERT_EQ(store.insertEvent(record), 0);
        else
            ASSERT_EQ(store.updateEvent(record), 0);
        const std::vector<Event> stored = store.allEvents();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0], record);
    }
}

TEST_F(Store, GoalsMoveFromOpenToAchieved) {
    Goal open{.id = "1", .deadline = "2026年06月01日前", .title = "Run 10 km", .state = GoalState::Open};
    Goal other{.id = "2", .deadline = "2026年07月01日前", .title = "Read", .state = GoalState::Open};
    ASSERT_EQ(store.insertGoal(open), 0);
    ASSERT_EQ(store.insertGoal(other), 0);
    EXPECT_EQ(store.goals(GoalState::Open).size(), 2u);
    EXPECT_TRUE(store.goals(GoalState::Achieved).empty());

    open.state = GoalState::Achieved;
    ASSERT_EQ(store.updateGoal(open), 0);
    ASSERT_EQ(store.goals(GoalState::Open).size(), 1u);
    EXPECT_EQ(store.goals(GoalState::Open)[0].id, "2");
    ASSERT_EQ(store.goals(GoalState::Achieved).size(), 1u);
    EXPECT_EQ(store.goals(GoalState::Achieved)[0], open);
}

TEST_F(Store, UpdatesOfUnknownIdentifiersChangeNothing) {
    const Event stored = event("1", stamp("2014-05-01 07:00"), stamp("2014-05-01 07:30"));
    ASSERT_EQ(store.insertEvent(stored), 0);
    EXPECT_EQ(store.updateEvent(event("99", "1", "2", "other")), 0);
    EXPECT_EQ(store.updateGoal({.id = "5", .deadline = "", .title = "", .state = GoalState::Achieved}), 0);
    ASSERT_EQ(store.allEvents().size(), 1u);
    EXPECT_EQ(store.allEvents()[0], stored);
    EXPECT_TRUE(store.goals(GoalState::Achieved).empty());
}

TEST_F(Store, ADuplicateIdentifierIsRefused) {
    ASSERT_EQ(store.insertEvent(event("7", "1", "2")), 0);
    EXPECT_EQ(store.insertEvent(event("7", "3", "4")), SQLITE_CONSTRAINT);
    EXPECT_EQ(store.allEvents().size(), 1u);
    EXPECT_EQ(store.highestEventId(), 7);
}

TEST_F(Store, ARemovedDatabaseIsSeededAgain) {
    ASSERT_EQ(store.insertEvent(event("1", "1", "2")), 0);
    fs::remove(EventStore::databasePath());
    EXPECT_TRUE(store.allEvents().empty());
    EXPECT_TRUE(fs::exists(EventStore::databasePath()));
    EXPECT_EQ(store.insertEvent(event("1", "1", "2")), 0);
    EXPECT_EQ(store.allEvents().size(), 1u);
}

TEST_F(Store, AnUnreadableDatabaseIsReportedAndNeverWritten) {
    fs::create_directories(EventStore::databasePath().parent_path());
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
        TimeRecord::loadDay(store, local("2014-05-01 12:00"));
        ADD_FAILURE() << "a day was laid out from a store that cannot be read";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Unavailable);
        EXPECT_EQ(error.path(), EventStore::databasePath());
        EXPECT_NE(std::string(error.what()).find("the store could not be opened: "), std::string::npos);
    }
    EXPECT_NE(store.insertEvent(event("1", "1", "2")), 0);
    EXPECT_NE(store.insertGoal({.id = "1", .deadline = "", .title = ""}), 0);
    EXPECT_FALSE(store.failureReason().empty());
    EXPECT_EQ(slurp(EventStore::databasePath()), garbage);
}

TEST_F(Store, ABackgroundLoadAndMainThreadWritesDoNotInterleave) {
    const Moment day = local("2014-05-01 12:00");
    const std::vector<SlotRow> slots = slots::freeSlots(day);
    std::atomic<bool> wrong{false};
    std::thread background([&] {
        for (int i = 0; i < 200; ++i) {
            const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
            if (rows.size() != 34) wrong = true;
        }
    });
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(store.insertEvent(event(std::to_string(i + 1), slots[i].start, slots[i].end)), 0);
    background.join();
    EXPECT_FALSE(wrong);
    EXPECT_EQ(TimeRecord::loadDay(store, day)[33].event.value().id, "34");
}

}  // namespace
}  // namespace tolvane::model
