// A whole event as a person sees it (the run of adjacent slots with one name
// and category), removed or edited as one; and the former description prompt,
// which reads as nothing.
#include <sqlite3.h>

#include <sstream>

#include "model/EventExport.h"
#include "model/EventRecorder.h"
#include "model/EventRemoval.h"
#include "model/EventRuns.h"
#include "model/Slots.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TextRules.h"
#include "model/TimeRecord.h"
#include "platform/Preferences.h"

namespace tolvane::model {
namespace {

using testsupport::local;

// A day's rows from a picture of it: one letter a slot, '.' free, '~' a slot
// the clocks skip; each letter is an event of that name, 'X' in another category.
std::vector<SlotRow> dayOf(const std::string& picture) {
    std::vector<SlotRow> day(34);
    for (std::size_t i = 0; i < day.size(); ++i) {
        day[i].start = Moment(std::chrono::seconds(1800 * static_cast<long long>(i)));
        day[i].end = day[i].start + std::chrono::seconds(1800);
        const char mark = i < picture.size() ? picture[i] : '.';
        if (mark == '~') day[i].end = day[i].start;
        if (mark == '.' || mark == '~') continue;
        Event event;
        event.id = std::to_string(i);
        event.name = mark == 'X' ? "A" : std::string(1, mark);
        event.category = mark == 'X' ? Category::Kind::Wasted : Category::Kind::Productive;
        day[i].event = event;
    }
    return day;
}

TEST(WholeEvent, TheRunAroundASlot) {
    struct Case {
        const char* picture;
        int slot;
        std::optional<std::pair<int, int>> run;  // edges
    };
    const Case cases[] = {
        {"AAA", 1, std::pair(0, 3)},                                    // the middle of three
        {"AAA", 0, std::pair(0, 3)},                                    // its first
        {"AAAB", 2, std::pair(0, 3)},                                   // another name ends it
        {"AAXA", 1, std::pair(0, 2)},                                   // so does another category
        {"A.A", 0, std::pair(0, 1)},                                    // and a free slot between
        {"A.A", 1, std::nullopt},                                       // a free slot is no event
        {"A~A", 2, std::pair(0, 3)},                                    // a slot the clocks skip does not part it
        {"A~~", 0, std::pair(0, 1)},                                    // nor end it on time nobody has
        {"B", 0, std::pair(0, 1)},                                      // one slot alone
        {"..........AAAAAAAAAAAAAAAAAAAAAAAA", 33, std::pair(10, 34)},  // up to the day's end
        {"A", -1, std::nullopt},                                        // outside the day
        {"A", 34, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " @" + std::to_string(c.slot));
        const auto run = eventRuns::runAround(dayOf(c.picture), c.slot);
        ASSERT_EQ(run.has_value(), c.run.has_value());
        if (!run) continue;
        EXPECT_EQ(run->from.index(), c.run->first);
        EXPECT_EQ(run->to.index(), c.run->second);
        EXPECT_EQ(run->slotCount(), c.run->second - c.run->first);
    }
}

class WholeEventStore : public testsupport::StoreTest {
protected:
    EventRecorder::EventDraft draft(int from, int to, const std::string& name, Category::Kind category) {
        EventRecorder::EventDraft d;
        d.day = calendar::dateOf(day);
        d.from = SlotEdge(from);
        d.to = SlotEdge(to);
        d.name = name;
        d.category = category;
        return d;
    }
    void record(int from, int to, const std::string& name, Category::Kind category = Category::Kind::Productive) {
        ASSERT_TRUE(EventRecorder::recordEvent(store, platform::Preferences::standard(),
                                               draft(from, to, name, category), local("2014-05-01 20:00"))
                        .saved());
    }
    // The day as letters, as dayOf draws it: the first letter of each name.
    std::string picture() {
        std::string drawn;
        for (const SlotRow& row : TimeRecord::loadDay(store, day)) drawn += row.isFree() ? '.' : row.event->name[0];
        return drawn.substr(0, drawn.find_last_not_of('.') + 1);
    }

    const Moment day = local("2014-05-01 12:00");
};

TEST_F(WholeEventStore, RemovingAWholeEventTakesItsRunAndNothingBeside) {
    record(2, 4, "Breakfast");
    record(4, 7, "Reading");
    record(7, 8, "Reading", Category::Kind::Rest);
    ASSERT_EQ(picture(), "..BBRRRR");
    for (const int slot : {4, 5, 6}) {
        SCOPED_TRACE(slot);
        record(4, 7, "Reading");
        const auto removal = EventRemoval::removeWholeEvent(store, calendar::dateOf(day), SlotEdge(slot));
        ASSERT_TRUE(removal.run);
        EXPECT_EQ(*removal.run, (SlotRange{SlotEdge(4), SlotEdge(7)}));
        EXPECT_EQ(removal.removed, 3);
        // The other "Reading", of another category, stays.
        EXPECT_EQ(picture(), "..BB...R");
    }
    const auto nothing = EventRemoval::removeWholeEvent(store, calendar::dateOf(day), SlotEdge(5));
    EXPECT_FALSE(nothing.run);
    EXPECT_EQ(nothing.removed, 0);
    EXPECT_EQ(picture(), "..BB...R");
}

TEST_F(WholeEventStore, EditingAnEventLeavesNoPieceOfItWhereItNoLongerIs) {
    struct Case {
        int from, to;
        const char* after;
        int removed;
    };
    // The event took 4 … 7 ("RRR"); it is saved again over another range.
    const Case cases[] = {
        {4, 7, "....WWW", 0},         // the same slots, renamed
        {4, 6, "....WW", 1},          // shortened at its end
        {5, 7, ".....WW", 1},         // and at its start
        {3, 9, "...WWWWWW", 0},       // longer
        {10, 12, "..........WW", 3},  // moved away
        {6, 9, "......WWW", 2},       // moved on, overlapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        store.removeEventsStartingBetween(EventStore::kEarliest, EventStore::kLatest);
        record(4, 7, "Reading");
        EventRecorder::EventDraft moved = draft(c.from, c.to, "Writing", Category::Kind::Productive);
        moved.formerSlots = SlotRange{SlotEdge(4), SlotEdge(7)};
        const auto result =
            EventRecorder::recordEvent(store, platform::Preferences::standard(), moved, local("2014-05-01 21:00"));
        ASSERT_TRUE(result.saved());
        EXPECT_EQ(result.removed, c.removed);
        EXPECT_EQ(picture(), c.after);
    }
}

TEST_F(WholeEventStore, ARefusedEditRemovesNothing) {
    record(4, 7, "Reading");
    EventRecorder::EventDraft nameless = draft(10, 12, "  ", Category::Kind::Productive);
    nameless.formerSlots = SlotRange{SlotEdge(4), SlotEdge(7)};
    EXPECT_EQ(EventRecorder::recordEvent(store, platform::Preferences::standard(), nameless, local("2014-05-01 21:00"))
                  .outcome,
              EventRecorder::Outcome::MissingName);
    EXPECT_EQ(picture(), "....RRR");
}

// Stores written by earlier versions hold the editor's prompt as the
// description of every event saved without one; it reads as nothing, in the
// store's answers and in both export formats, and the rows stay as they were.
TEST_F(WholeEventStore, TheFormerDescriptionPromptReadsAsNothing) {
    record(4, 5, "Reading");
    record(5, 6, "Walk");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.databasePath().c_str(), &db), SQLITE_OK);
    store.closeConnection();
    sqlite3_stmt* set = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE event SET description = ?1 WHERE name = ?2", -1, &set, nullptr),
              SQLITE_OK);
    for (const auto& [description, name] : {std::pair(textRules::kFormerDescriptionPrompt, "Reading"),
                                            std::pair(std::string_view("请输入事项说明"), "Walk")}) {
        sqlite3_bind_text(set, 1, description.data(), static_cast<int>(description.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(set, 2, name, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(set), SQLITE_DONE);
        sqlite3_reset(set);
    }
    sqlite3_finalize(set);

    const std::vector<SlotRow> rows = TimeRecord::loadDay(store, day);
    EXPECT_EQ(rows[4].event->description, "");
    // Only the prompt exactly: a text that merely contains its words is someone's description.
    EXPECT_EQ(rows[5].event->description, "请输入事项说明");
    for (const auto format : {EventExport::Format::Json, EventExport::Format::Csv}) {
        std::ostringstream out;
        ASSERT_TRUE(EventExport::write(out, store, std::nullopt, std::nullopt, format).complete);
        EXPECT_EQ(out.str().find("\\n请输入事项说明"), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("\n请输入事项说明"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("请输入事项说明"), std::string::npos) << out.str();
    }

    // The stored row itself is left alone.
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT description FROM event WHERE name = 'Reading'", -1, &read, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))),
              textRules::kFormerDescriptionPrompt);
    sqlite3_finalize(read);
    sqlite3_close(db);
}

}  // namespace
}  // namespace tolvane::model
