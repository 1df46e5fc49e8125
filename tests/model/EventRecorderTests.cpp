/*
 * Tests EventRecorder::recordEvent, which turns a draft into one stored record per half-hour slot.
 * The draft names a day, a range of slot edges and the event's texts. New records take identifiers
 * from the countPage preference, which moves on past the highest identifier already in the store.
 * Slots that already hold a record are rewritten in place. Drafts are checked in a fixed order,
 * and a refused draft writes neither records nor the counter. Further cases cover the day's last
 * slot, a store file that will not open, blank names, and time zones whose days have unusual
 * timestamps or skipped hours.
 */
#include <fstream>
#include <functional>
#include <sqlite3.h>

#include "model/EventRecorder.h"
#include "model/Slots.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TimeRecord.h"
#include "platform/Preferences.h"

namespace tolvane::model {
namespace {

using EventRecorder::EventDraft;
using EventRecorder::Outcome;
using testsupport::local;

// Every draft is for 2014-05-01 and is recorded at 20:00 that day, so lastModified can be compared
// with a known text.
class Recording : public testsupport::StoreTest {
protected:
    // from and to are slot edges. Slot 4 starts at 9:00 and each slot is half an hour, so slot 0
    // starts at 7:00 and draft(4, 7) is 9:00 to 10:30, three slots.
    EventDraft draft(int from, int to, const std::string& name = "读书", const std::string& category = "休息放松") {
        EventDraft d;
        d.day = calendar::dateOf(day);
        d.from = SlotEdge(from);
        d.to = SlotEdge(to);
        d.name = name;
        d.category = Category::fromStored(category);
        d.description = "看完第三章";
        d.people = "小王";
        d.place = "家";
        return d;
    }
    EventRecorder::Result record(const EventDraft& d) {
        return EventRecorder::recordEvent(store, preferences(), d, local("2014-05-01 20:00"));
    }
    // Each test starts with countPage unset in these preferences, which the refusal checks rely
    // on.
    platform::Preferences& preferences() { return platform::Preferences::standard(); }

    const Moment day = local("2014-05-01 12:00");
};

TEST_F(Recording, ANewEventTakesOneRecordPerSlotNumberedFromTheCounter) {
    // With the counter at 10, the three new records take 11, 12 and 13, and the counter ends at
    // the last one given.
    ASSERT_TRUE(preferences().set("countPage", 10));
    const auto result = record(draft(4, 7));
    ASSERT_TRUE(result.saved());
    EXPECT_EQ(result.inserted, 3);
    EXPECT_EQ(result.updated, 0);
    EXPECT_EQ(preferences().integer("countPage"), 13);

    // The rows are indexed by slot. Slots 3 and 7 stay free, so the end edge 7 is not part of the
    // range.
    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
    const char* bounds[][2] = {{"09:00", "09:30"}, {"09:30", "10:00"}, {"10:00", "10:30"}};
    for (int i = 0; i < 3; ++i) {
        const Event& stored = rows[4 + i].event.value();
        EXPECT_EQ(stored.id, std::to_string(11 + i));
        EXPECT_EQ(stored.start, local(std::string("2014-05-01 ") + bounds[i][0]));
        EXPECT_EQ(stored.end, local(std::string("2014-05-01 ") + bounds[i][1]));
        EXPECT_EQ(stored.name, "读书");
        EXPECT_EQ(stored.category, Category(Category::Kind::Rest));
        EXPECT_EQ(stored.description, "看完第三章");
        EXPECT_EQ(stored.people, "小王");
        EXPECT_EQ(stored.place, "家");
        EXPECT_EQ(stored.lastModified, EventRecorder::lastModifyText(local("2014-05-01 20:00")));
    }
    EXPECT_TRUE(rows[3].isFree());
    EXPECT_TRUE(rows[7].isFree());
}

TEST_F(Recording, SavingTheSameRangeAgainUpdatesAndInsertsNothing) {
    ASSERT_TRUE(record(draft(4, 7)).saved());
    // Every slot in the range already holds a record, so all three are rewritten with the new
    // texts. No record is added and the counter stays at 3.
    const auto again = record(draft(4, 7, "写作", "高效工作"));
    EXPECT_EQ(again.updated, 3);
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(preferences().integer("countPage"), 3);
    const std::vector<Event> stored = store.allEvents();
    ASSERT_EQ(stored.size(), 3u);
    for (const Event& e : stored) {
        EXPECT_EQ(e.name, "写作");
        EXPECT_EQ(e.category, Category(Category::Kind::Productive));
    }
}

TEST_F(Recording, ARangeHalfOverAnEventUpdatesItsSlotsAndFillsTheFreeOnes) {
    ASSERT_TRUE(record(draft(4, 7)).saved());         // 9:00 - 10:30
    // Slot 6 held the first event's last record, id 3, and is rewritten. Slots 7 and 8 were free
    // and take ids 4 and 5.
    const auto result = record(draft(6, 9, "跑步"));  // 10:00 - 11:30
    EXPECT_EQ(result.updated, 1);
    EXPECT_EQ(result.inserted, 2);
    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
    EXPECT_EQ(rows[4].event.value().name, "读书");
    EXPECT_EQ(rows[5].event.value().name, "读书");
    EXPECT_EQ(rows[6].event.value().name, "跑步");
    EXPECT_EQ(rows[6].event.value().id, "3");
    EXPECT_EQ(rows[8].event.value().id, "5");
}

TEST_F(Recording, TheDaysEndCoversTheLastSlot) {
    // Edge 34 is the day's end, so the range covers slots 32 and 33. The last slot ends at 23:59,
    // not at midnight.
    ASSERT_TRUE(record(draft(32, 34)).saved());
    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
    EXPECT_EQ(rows[33].end, local("2014-05-01 23:59"));
    EXPECT_EQ(rows[33].event.value().name, "读书");
    EXPECT_EQ(rows[32].event.value().name, "读书");
}

TEST_F(Recording, RefusalsComeInOrderAndWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(EventDraft&)> spoil;
        Outcome outcome;
        const char* message;
    };
    // Several cases spoil two fields, so the outcome shows which check runs first: a missing start
    // before a missing name, a missing end before a missing category, and a missing name before a
    // missing category. A start at the day's end leaves no slot after it, so it is refused like an
    // end before the start.
    const Case cases[] = {
        {"no start, no name",
         [](EventDraft& d) {
             d.from.reset();
             d.name.clear();
         },
         Outcome::MissingStart, "请输入开始时间!"},
        {"no end",
         [](EventDraft& d) {
             d.to.reset();
             d.category = {};
         },
         Outcome::MissingEnd, "请输入结束时间!"},
        {"no name",
         [](EventDraft& d) {
             d.name.clear();
             d.category = {};
         },
         Outcome::MissingName, "请输入事项名称!"},
        {"no category", [](EventDraft& d) { d.category = {}; }, Outcome::MissingCategory, "请选择类别!"},
        {"unknown category", [](EventDraft& d) { d.category = Category::fromStored("休息"); },
         Outcome::UnknownCategory, nullptr},
        {"end before start", [](EventDraft& d) { std::swap(d.from, d.to); }, Outcome::StartNotBeforeEnd,
         "开始时间要早于结束时间"},
        {"empty range", [](EventDraft& d) { d.to = d.from; }, Outcome::StartNotBeforeEnd, "开始时间要早于结束时间"},
        {"start at the day's end", [](EventDraft& d) { d.from = SlotEdge::dayEnd(); }, Outcome::StartNotBeforeEnd,
         "开始时间要早于结束时间"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventDraft d = draft(4, 7);
        c.spoil(d);
        const auto result = record(d);
        EXPECT_EQ(result.outcome, c.outcome);
        // The unknown-category message takes the unrecognised text as an argument, so it is
        // checked after the loop instead.
        if (c.message) {
            EXPECT_EQ(EventRecorder::message(result.outcome), c.message);
        }
        // After each refusal the store is still empty and countPage is still unset.
        EXPECT_TRUE(store.allEvents().empty());
        EXPECT_FALSE(preferences().object("countPage"));
    }
    // Given the text it did not recognise, the message includes 休息放松.
    EXPECT_NE(EventRecorder::message(Outcome::UnknownCategory, "休息").find("休息放松"), std::string::npos);
}

TEST_F(Recording, ACounterBehindTheStoreContinuesAfterTheHighestIdentifier) {
    ASSERT_TRUE(record(draft(4, 7)).saved());        // ids 1 to 3
    ASSERT_TRUE(preferences().set("countPage", 1));  // as if the preferences had been restored from an old copy
    // Ids 1 to 3 are already stored, so the new records take 4 and 5 rather than 2 and 3, and the
    // counter follows to 5.
    const auto result = record(draft(10, 12, "午饭"));
    ASSERT_TRUE(result.saved());
    EXPECT_EQ(result.inserted, 2);
    EXPECT_EQ(store.allEvents().size(), 5u);
    EXPECT_EQ(preferences().integer("countPage"), 5);
    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
    EXPECT_EQ(rows[4].event.value().name, "读书");
    EXPECT_EQ(rows[10].event.value().name, "午饭");
    EXPECT_EQ(rows[11].event.value().id, "5");
}

TEST_F(Recording, AStoreThatCannotOpenSavesNothingAndSaysSo) {
    std::filesystem::create_directories(EventStore::databasePath().parent_path());
    // The database path is filled with 4096 bytes that are no SQLite file, so opening the store
    // there fails.
    std::ofstream(EventStore::databasePath()) << std::string(4096, 'z');
    // recordEvent must throw a StoreError of kind Unavailable rather than return an outcome;
    // reaching ADD_FAILURE means it returned.
    try {
        record(draft(4, 7));
        ADD_FAILURE() << "a store that does not open took a record";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Unavailable);
    }
    // Nothing was saved, so the counter was never set.
    EXPECT_FALSE(preferences().object("countPage"));
}

// Starts are stored as text. On these days their count of digits changes, or
// they are negative (before 1970), so text order is not time order within the day.
TEST_F(Recording, DaysWhoseTimestampsChangeLengthOrSignKeepTheirRecords) {
    struct Case {
        const char* zone;
        const char* day;
    };
    for (const Case& c : {Case{"UTC", "1973-03-03"}, Case{"Australia/Sydney", "2001-09-09"}, Case{"UTC", "2286-11-20"},
                          Case{"America/New_York", "1970-01-01"}, Case{"Asia/Shanghai", "1970-01-01"},
                          Case{"Asia/Shanghai", "1969-07-20"}}) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day);
        // local() and the day's slots are read in this zone while zone is alive, which is for this
        // iteration.
        testsupport::ZoneScope zone(c.zone);
        // The same instants are other days in other zones: each case starts empty.
        ASSERT_TRUE(store.isAvailable());
        // The rows are removed with SQL on the store's own handle, because the store is kept from
        // one case to the next.
        ASSERT_EQ(sqlite3_exec(store.db(), "DELETE FROM event", nullptr, nullptr, nullptr), SQLITE_OK);
        const Moment when = local(std::string(c.day) + " 12:00");
        // The draft spans every slot, 34 of them, and its day comes from the case's date rather
        // than the fixture's.
        EventDraft whole = draft(0, SlotEdge::kLast);
        whole.day = calendar::dateOf(when);
        const auto first = EventRecorder::recordEvent(store, preferences(), whole, when);
        ASSERT_TRUE(first.saved());
        EXPECT_EQ(first.inserted, 34);
        for (const SlotRow& row : TimeRecord::loadDay(store, when)) EXPECT_FALSE(row.isFree());
        // Recording the day again finds every record: nothing is inserted twice.
        const auto again = EventRecorder::recordEvent(store, preferences(), whole, when);
        EXPECT_EQ(again.inserted, 0);
        EXPECT_EQ(again.updated, 34);
    }
}

// Pacific/Easter skips from 22:00 to 23:00 on 2026-09-05: the half hours
// from 22:00 have no time that day. They hold nothing, a range of them alone
// is refused, and every record ends after it starts.
TEST_F(Recording, ADayWhoseClockSkipsRecordsTheSlotsThatHaveTime) {
    testsupport::ZoneScope zone("Pacific/Easter");
    const Moment when = local("2026-09-05 12:00");
    EventDraft whole = draft(0, SlotEdge::kLast);
    whole.day = calendar::dateOf(when);
    // Slots 30 and 31 (22:00 and 22:30) have no instants that day, so 32 of the 34 slots get a
    // record.
    const auto first = EventRecorder::recordEvent(store, preferences(), whole, when);
    ASSERT_TRUE(first.saved());
    EXPECT_EQ(first.inserted, 32);
    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, when);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].isFree(), i == 30 || i == 31) << i;
    for (const Event& e : store.allEvents()) EXPECT_LT(e.start, e.end);
    const auto again = EventRecorder::recordEvent(store, preferences(), whole, when);
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(again.updated, 32);

    // draft(30, 32) covers only those two slots, so it is refused as SkippedByClocks and the 32
    // records stay as they are.
    EventDraft skipped = draft(30, 32);
    skipped.day = whole.day;
    EXPECT_EQ(EventRecorder::recordEvent(store, preferences(), skipped, when).outcome, Outcome::SkippedByClocks);
    EXPECT_EQ(store.allEvents().size(), 32u);
}

TEST_F(Recording, ANameOfBlanksAloneIsNoNameAndOtherNamesStayAsTyped) {
    // Spaces, tabs, newlines and the Unicode blanks listed, including a zero-width space, all
    // count as no name, and nothing is stored.
    for (const char* blank : {" ", "\t\n", "\u3000", "\u00A0 ", "\u2003\u200B"}) {
        EXPECT_EQ(record(draft(4, 5, blank)).outcome, Outcome::MissingName) << blank;
        EXPECT_EQ(EventRecorder::message(Outcome::MissingName), "请输入事项名称!");
    }
    EXPECT_TRUE(store.allEvents().empty());
    // Any name with a character beyond these blanks is stored exactly as typed, surrounding blanks
    // included.
    for (const char* name : {" 读书 ", "\u3000a", "\xE2\x80\x8Cx"}) {
        ASSERT_TRUE(record(draft(4, 5, name)).saved()) << name;
        EXPECT_EQ(TimeRecord::loadDay(store, day)[4].event->name, name);
    }
}

}  // namespace
}  // namespace tolvane::model
