/*
 * Tests how records move into and out of the store: export as JSON or CSV, import of those and of
 * Timewarrior exports, removal of slot ranges, and the time report. The Transfer fixture records
 * through EventRecorder with one fixed save time and exports the whole store to a string. It
 * imports either in one piece, through readOwnFormat then apply, or streamed through ReadAhead
 * into importFile; withoutIds compares stores with their identifiers left out. Refused imports are
 * checked to leave both the store and the countPage value as they were. RoundTrip reuses the
 * fixture across many zones and edge days, giving each zone a home of its own through OtherHome.
 */
#include <map>
#include <set>
#include <algorithm>
#include <sstream>

#include "model/EventExport.h"
#include "model/EventImport.h"
#include "model/EventRecorder.h"
#include "model/EventRemoval.h"
#include "model/IsoTime.h"
#include "model/SlotEdge.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TimeRecord.h"
#include "model/TimeReport.h"
#include "platform/Preferences.h"
#include "platform/ReadAhead.h"

namespace tolvane::model {
namespace {

using testsupport::local;

// Texts that trip up writers and readers of JSON, CSV and SQL.
const std::vector<std::string> kAwkwardTexts = {"say \"hi\"",
                                                "a, b, c",
                                                "line one\nline two\r\nthree",
                                                "'); DROP TABLE event; --",
                                                "🎉 emoji 🧘‍♀️",
                                                "tab\there",
                                                "back\\slash",
                                                ",\"\n",
                                                "读书"};

// The helpers share the fixture's `store` and the standard preferences, whose countPage value the
// tests read as the identifier counter.
class Transfer : public testsupport::StoreTest {
protected:
    platform::Preferences& preferences() { return platform::Preferences::standard(); }

    // Records slots from..to of `date`, where slot n begins at 7:00 plus n half hours: 4 is 9:00,
    // 33 is 23:30, and edge 34 is the day's end at 23:59. `other` fills description, people and
    // place alike. The save time is fixed at 2026-05-04 20:00, so every record carries the same
    // lastmodify and exports repeat byte for byte.
    EventRecorder::Result record(const std::string& date, int from, int to, const std::string& name,
                                 const std::string& category = "高效工作", const std::string& other = "") {
        EventRecorder::EventDraft d{.day = calendar::dateOf(local(date + " 12:00")),
                                    .from = SlotEdge(from),
                                    .to = SlotEdge(to),
                                    .name = name,
                                    .category = Category::fromStored(category),
                                    .description = other,
                                    .people = other,
                                    .place = other};
        return EventRecorder::recordEvent(store, preferences(), d, local("2026-05-04 20:00"));
    }

    // Exports the whole store with both day bounds open, and fails the test unless the write
    // completed.
    std::string exported(EventExport::Format format) {
        std::ostringstream out;
        EXPECT_TRUE(EventExport::write(out, store, std::nullopt, std::nullopt, format).complete);
        return out.str();
    }

    // Every exported field but the identifier, record by record.
    std::vector<std::vector<std::string>> withoutIds() {
        // Field 0 is the identifier, which heads the CSV as eventId. Dropping it lets records be
        // compared even when their identifiers differ, as they do after any re-import.
        std::vector<std::vector<std::string>> rows;
        for (const Event& e : EventExport::eventsOfDays(store, std::nullopt, std::nullopt)) {
            auto fields = EventExport::exportedFields(e);
            rows.emplace_back(fields.begin() + 1, fields.end());
        }
        return rows;
    }

    // A refused reading fails through EXPECT_TRUE and gives an empty Summary, so the caller's
    // counts fail rather than the test stopping.
    EventImport::Summary importText(const std::string& text,
                                    EventImport::Existing existing = EventImport::Existing::Keep) {
        const auto reading = EventImport::readOwnFormat(text, local("2026-05-05 08:00"));
        EXPECT_TRUE(reading.plan) << reading.error;
        if (!reading.plan) return {};
        return EventImport::apply(store, preferences(), *reading.plan, existing);
    }

    // Removes every record in the store and answers how many went.
    int removeAll() { return store.removeEventsStartingBetween(EventStore::kEarliest, EventStore::kLatest); }

    // The text as a file is imported: read in pieces and written as it is read.
    EventImport::Outcome importStreamed(const std::string& text, EventImport::Existing existing, std::size_t piece) {
        // `piece` is the size in bytes of each read. Small values split UTF-8 characters, CRLFs
        // and quoted fields across reads.
        platform::ReadAhead input(text, piece);
        return EventImport::importFile(store, preferences(), input,
                                       {.format = EventImport::Format::Own, .fallbackCategory = {}, .now = importedAt},
                                       existing);
    }

    // The same instant that importText hands readOwnFormat, so streamed and whole imports see one
    // `now`.
    const Moment importedAt = local("2026-05-05 08:00");
};

// One record of the own format, as a file written by hand or by another program may hold it.
std::string ownRecord(const std::string& start, const std::string& end, const std::string& name,
                      const std::string& lastmodify = "") {
    // The pieces are spliced in without escaping, so callers pass only text free of quotes and
    // backslashes.
    return "{\"start\":\"" + start + "\",\"end\":\"" + end + "\",\"category\":\"高效工作\",\"name\":\"" + name +
           "\",\"lastmodify\":\"" + lastmodify + "\"}";
}

TEST_F(Transfer, ExportThenImportGivesTheSameRecordsInBothFormats) {
    // Nine records cover slots 0 to 9. Each is named by one awkward text and carries the text
    // three places on in its other fields. One more sits in the last slot two days later, making
    // ten in all.
    for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i)
        ASSERT_TRUE(record("2026-05-04", static_cast<int>(i), static_cast<int>(i) + 1, kAwkwardTexts[i], "尽情娱乐",
                           kAwkwardTexts[(i + 3) % kAwkwardTexts.size()])
                        .saved());
    ASSERT_TRUE(record("2026-05-06", 33, 34, "the last slot").saved());
    const auto before = withoutIds();
    ASSERT_EQ(before.size(), kAwkwardTexts.size() + 1);
    // The CSV pass exports the store that the JSON import rebuilt, so the two formats are checked
    // in a chain.
    for (auto format : {EventExport::Format::Json, EventExport::Format::Csv}) {
        const std::string text = exported(format);
        // removeAll must take exactly the ten recorded before the import refills the store.
        ASSERT_EQ(removeAll(), static_cast<int>(before.size()));
        const auto summary = importText(text);
        EXPECT_EQ(summary.added, static_cast<int>(before.size()));
        EXPECT_EQ(withoutIds(), before) << text;
    }
}

TEST_F(Transfer, ExportedTimesCarryTheirOffset) {
    // Slot 4 in the fixture's +08:00 zone is 9:00 to 9:30; slot 33 ends at 23:59, not at midnight.
    ASSERT_TRUE(record("2026-05-04", 4, 5, "读书").saved());
    ASSERT_TRUE(record("2026-05-04", 33, 34, "夜读").saved());
    const std::string json = exported(EventExport::Format::Json);
    EXPECT_NE(json.find("\"start\":\"2026-05-04T09:00:00+08:00\",\"end\":\"2026-05-04T09:30:00+08:00\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"end\":\"2026-05-04T23:59:00+08:00\""), std::string::npos) << json;
    const std::string csv = exported(EventExport::Format::Csv);
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "eventId,start,end,category,name,description,actor,location,lastmodify");
    // 09:00+08:00 and 01:00Z are the same instant. A time without an offset gives nothing, and so
    // does a date that does not exist.
    EXPECT_EQ(isoTime::momentOfText("2026-05-04T09:00:00+08:00"), isoTime::momentOfText("2026-05-04T01:00:00Z"));
    EXPECT_EQ(isoTime::momentOfText("2026-05-04T09:00:00"), std::nullopt);
    EXPECT_EQ(isoTime::momentOfText("2026-02-30T09:00:00Z"), std::nullopt);
}

// A backup made before a move to another time zone comes back whole: each
// record at the instant it names. One that lands on a slot boundary there
// fills that slot; one that does not is kept at its own times, said in the
// summary, and shows again where its times are slots once more.
TEST_F(Transfer, ABackupFromAnotherTimeZoneComesBackAtTheSameInstants) {
    ASSERT_TRUE(record("2026-05-04", 20, 21, "晚饭").saved());  // 17:00 in Shanghai is 05:00 in New York
    ASSERT_TRUE(record("2026-05-04", 4, 5, "读书").saved());    // 9:00 in Shanghai is 21:00 the day before there
    const std::string shanghai = exported(EventExport::Format::Json);
    const auto recorded = withoutIds();
    // The instant of 9:00 in Shanghai, kept to check that the New York import lands on that same
    // instant.
    const Moment reading = local("2026-05-04 09:00");
    removeAll();
    std::string fromNewYork, fromKathmandu;
    {
        testsupport::ZoneScope newYork("America/New_York");
        // In New York (-04:00 in May), 9:00+08:00 is 01:00Z, which is 21:00 on 3 May, slot 28 as
        // (21 − 7) × 2. 17:00+08:00 is 05:00 on 4 May, before 7:00, so it has no slot and counts
        // as kept at its own times.
        const auto summary = importText(shanghai);
        EXPECT_EQ(summary.added, 2);
        EXPECT_EQ(summary.keptAtOwnTimes, 1);
        const auto rows = TimeRecord::loadDay(store, local("2026-05-03 12:00"));
        ASSERT_TRUE(rows[28].event) << "21:00 - 21:30";
        EXPECT_EQ(rows[28].event->start, reading);
        EXPECT_EQ(rows[28].event->name, "读书");
        // Nothing shows on 4 May there, since the 05:00 record comes before the first slot.
        for (const SlotRow& row : TimeRecord::loadDay(store, local("2026-05-04 12:00"))) EXPECT_TRUE(row.isFree());
        fromNewYork = exported(EventExport::Format::Json);
        EXPECT_NE(fromNewYork.find("\"start\":\"2026-05-04T05:00:00-04:00\",\"end\":\"2026-05-04T05:30:00-04:00\""),
                  std::string::npos)
            << fromNewYork;
        removeAll();
    }
    {
        testsupport::ZoneScope kathmandu("Asia/Kathmandu");  // +05:45: no half hour there is a slot boundary here
        // In Kathmandu 17:00+08:00 is 14:45 and 9:00+08:00 is 06:45. Neither falls on a half hour,
        // so both are kept at their own times.
        const auto summary = importText(shanghai);
        EXPECT_EQ(summary.added, 2);
        EXPECT_EQ(summary.keptAtOwnTimes, 2);
        fromKathmandu = exported(EventExport::Format::Csv);
        removeAll();
    }
    // Back in the zone they were recorded in, both files give the store they came from.
    for (const std::string& file : {fromNewYork, fromKathmandu}) {
        // Back at +08:00 both records fall on slots again. The lastmodify carried through the
        // files gives rows equal to those first recorded.
        const auto summary = importText(file);
        EXPECT_EQ(summary.added, 2);
        EXPECT_EQ(summary.keptAtOwnTimes, 0);
        EXPECT_EQ(withoutIds(), recorded);
        removeAll();
    }
}

TEST_F(Transfer, BadFilesAreRefusedWithWhereAndWhyAndNothingIsWritten) {
    ASSERT_TRUE(record("2026-05-04", 4, 5, "读书").saved());
    const std::string good = exported(EventExport::Format::Json);
    const std::string csv = exported(EventExport::Format::Csv);
    // Everything after the CSV header: the one recorded record's line with its CRLF.
    const std::string row = csv.substr(csv.find("\r\n") + 2);
    std::string longWay(good);
    // Inserted before the last two characters, so the new object, with an empty name, becomes item
    // 1 of the list.
    longWay.insert(longWay.size() - 2,
                   ",\n{\"start\":\"2026-05-04T10:00:00+08:00\",\"end\":\"2026-05-04T10:30:00+08:00\","
                   "\"category\":\"高效工作\",\"name\":\"\"}");
    struct Case {
        std::string bytes, says;
    } cases[] = {
        {"", "empty"},
        {"   \n", "empty"},
        {"[", "line 1, column 2"},
        {good.substr(0, good.find("读书")), "not closed"},
        {good.substr(0, good.find("读书") - 1), "ends"},
        {"{\"start\":1}", "no JSON list"},
        {"[1]", "item 0: not an object"},
        {"[{\"start\":\"2026-05-04T09:00:00+08:00\"}]", "item 0: no 'end'"},
        {"[{\"start\":\"2026-05-04 09:00\",\"end\":\"x\"}]", "no ISO 8601 time"},
        {"[{\"start\":\"2026-05-04T09:00:00+08:00\",\"end\":\"2026-05-04T09:00:00+08:00\"}]", "end is not after"},
        {"[{\"start\":\"2026-05-04T09:00:00+08:00\",\"end\":\"2026-05-04T09:30:00+08:00\",\"name\":\"x\",\"category\":"
         "\"玩\"}]",
         "没有「玩」这个类别"},
        {longWay, "item 1: 请输入事项名称!"},
        {"[{\"name\":\"\xB6\xC1\xCA\xE9\"}]", "line 1: not UTF-8"},  // GBK bytes
        {"\xFF\xFE[\0]", "not UTF-8"},                               // UTF-16
        {"[{\"name\":\"a\\u0000b\",\"start\":\"2026-05-04T09:00:00+08:00\",\"end\":\"2026-05-04T09:30:00+08:00\"}]",
         "NUL"},
        {std::string(100, '[') + std::string(100, ']'), "nested too deeply"},
        {"start,end\r\n", "no column 'category'"},
        {"start,end,category,name\r\n2026-05-04T09:00:00+08:00,2026-05-04T09:30:00+08:00,高效工作\r\n",
         "line 2: 3 fields"},
        {"start,end,category,name\r\n\"2026-05-04T09:00:00+08:00,x\r\n", "line 2: a quoted field is not closed"},
        {"start,end,category,name\r\n2026\"x,a,b,c\r\n", "quote inside"},
        {csv + row + "2026-05-04T09:00:00+08:00,2026-05-04T09:30:00+08:00,x,y,z\r\n", "line 4: 5 fields"},
        {"[" + ownRecord("2026-05-04T09:00:00+08:00", "2026-05-04T09:30:00+08:00", std::string(5 << 20, 'x')) + "]",
         "item 0: the record is larger than 4 MiB"},
        {csv + "2026-05-04T09:00:00+08:00,2026-05-04T09:30:00+08:00,高效工作," + std::string(5 << 20, 'x') + "\r\n",
         "line 3: the record is larger than 4 MiB"},
        {"[" + ownRecord("2026-05-04T09:00:00+08:00", "2027-05-06T09:00:00+08:00", "x") + "]",
         "item 0: the record is longer than a year"},
        {std::string("start,end,category,name\r\nx,\0y", 29), "line 2: a text holds a NUL character"},
        {"[" + ownRecord("2026-05-04T09:00:00+08:00", "2026-05-04T09:30:00+08:00", "x") + "\n " +
             ownRecord("2026-05-04T09:30:00+08:00", "2026-05-04T10:00:00+08:00", "y") + "]",
         "line 2, column 2: ',' or ']' was expected here"},
    };
    for (const Case& c : cases) {
        const auto reading = EventImport::readOwnFormat(c.bytes, local("2026-05-05 08:00"));
        EXPECT_FALSE(reading.plan) << c.says;
        EXPECT_NE(reading.error.find(c.says), std::string::npos) << "wanted '" << c.says << "', got " << reading.error;
    }
    // Reading plans and never writes, so the one record made at the start is all the store holds.
    EXPECT_EQ(store.allEvents().size(), 1u);
}

// A record longer than its slot fills every slot it covers, as recording
// the same range does: from the slot of its start, each slot that begins
// before its end, across midnight into the next day's slots. One longer than
// a year is refused by its place in the file.
TEST_F(Transfer, ARecordOverManySlotsFillsEachOneAsRecordingDoes) {
    // The lastmodify text of the fixture's save time, put into each imported record so its rows
    // equal those made by recording.
    const std::string saved = EventRecorder::lastModifyText(local("2026-05-04 20:00"));
    struct Range {
        const char* day;
        int from, to;
    };
    // Worked ranges: 9:00 to 9:40 takes slots 4 and 5, since the 9:30 slot begins before 9:40.
    // 23:30 to 8:00 the next day takes slot 33 and the next day's 0 and 1 (7:00 and 7:30). 01:00Z
    // to 02:00Z is 9:00 to 10:00 at +08:00, slots 4 and 5.
    const struct {
        const char *start, *end;
        std::vector<Range> recorded;  // what recording these ranges gives
    } cases[] = {
        {"2026-05-04T09:00:00+08:00", "2026-05-04T17:00:00+08:00", {{"2026-05-04", 4, 20}}},
        {"2026-05-04T09:00:00+08:00", "2026-05-04T09:40:00+08:00", {{"2026-05-04", 4, 6}}},
        {"2026-05-04T09:00:00+08:00", "2026-05-04T09:30:00+08:00", {{"2026-05-04", 4, 5}}},
        {"2026-05-04T23:30:00+08:00", "2026-05-04T23:59:00+08:00", {{"2026-05-04", 33, 34}}},
        {"2026-05-04T23:30:00+08:00", "2026-05-05T08:00:00+08:00", {{"2026-05-04", 33, 34}, {"2026-05-05", 0, 2}}},
        {"2026-05-04T09:00:00+08:00", "2026-05-05T09:00:00+08:00", {{"2026-05-04", 4, 34}, {"2026-05-05", 0, 4}}},
        {"2026-05-04T01:00:00Z", "2026-05-04T02:00:00Z", {{"2026-05-04", 4, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " - " + c.end);
        for (const Range& range : c.recorded) ASSERT_TRUE(record(range.day, range.from, range.to, "读书").saved());
        const auto byRecording = withoutIds();
        removeAll();
        for (const std::string& file : {"[" + ownRecord(c.start, c.end, "读书", saved) + "]",
                                        "start,end,category,name,lastmodify\r\n" + std::string(c.start) + "," +
                                            c.end + ",高效工作,读书," + saved + "\r\n"}) {
            // Seven-byte pieces split the multi-byte characters and the times across reads.
            const auto outcome = importStreamed(file, EventImport::Existing::Keep, 7);
            ASSERT_TRUE(outcome.summary) << outcome.refusal->reason;
            EXPECT_EQ(outcome.summary->added, static_cast<int>(byRecording.size()));
            EXPECT_EQ(withoutIds(), byRecording);
            removeAll();
        }
    }
    // The ten-year record comes after a good one, so the check below also shows that the good one
    // was not kept.
    const std::string tenYears =
        "[" + ownRecord("2026-05-04T09:00:00+08:00", "2026-05-04T09:30:00+08:00", "读书") + ",\n" +
        ownRecord("2016-05-04T09:00:00+08:00", "2026-05-04T09:00:00+08:00", "十年") + "]";
    // 1 << 16 bytes takes this whole file in one piece.
    const auto refused = importStreamed(tenYears, EventImport::Existing::Keep, 1 << 16);
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->reason, "item 1: the record is longer than a year");
    EXPECT_TRUE(store.allEvents().empty());
}

// Written as it is read, the file still lands whole or not at all: a bad
// record after many good ones leaves the store and the counter as they were,
// in either mode.
TEST_F(Transfer, ABadRecordAfterManyGoodOnesLeavesTheStoreAsItWas) {
    // 34 records fill 4 May. `before` and the counter are what every refused import must leave
    // untouched.
    ASSERT_TRUE(record("2026-05-04", 0, 34, "整天").saved());
    const auto before = withoutIds();
    const long long counter = preferences().integer("countPage");
    std::string json = "[";
    std::string csv = "start,end,category,name\r\n";
    // The 28 days of February at 9:00 to 12:00, six slots each: 168 records.
    for (int day = 1; day <= 28; ++day) {
        char date[16];
        std::snprintf(date, sizeof date, "2026-02-%02d", day);
        const std::string start = std::string(date) + "T09:00:00+08:00", end = std::string(date) + "T12:00:00+08:00";
        json += ownRecord(start, end, "读书") + ",\n";
        csv += start + "," + end + ",高效工作,读书\r\n";
    }
    // The last record writes over the day already recorded, then a bad one follows.
    json += ownRecord("2026-05-04T09:00:00+08:00", "2026-05-04T12:00:00+08:00", "读书") + ",\n" +
            ownRecord("2026-05-04T12:00:00+08:00", "2026-05-04T12:30:00+08:00", "  ") + "]";
    csv += "2026-05-04T09:00:00+08:00,2026-05-04T12:00:00+08:00,高效工作,读书\r\n"
           "2026-05-04T12:00:00+08:00,2026-05-04T12:30:00+08:00,玩,读书\r\n";
    const struct {
        std::string text, says;
    } cases[] = {{json, "item 29: 请输入事项名称!"}, {csv, "line 31: 没有「玩」这个类别"}};
    for (const auto& c : cases) {
        // Under Replace the rewrite of 4 May comes before the bad record, yet both modes must
        // leave the store whole.
        for (const auto existing : {EventImport::Existing::Keep, EventImport::Existing::Replace}) {
            const auto outcome = importStreamed(c.text, existing, 100);
            ASSERT_TRUE(outcome.refusal);
            EXPECT_NE(outcome.refusal->reason.find(c.says), std::string::npos) << outcome.refusal->reason;
            EXPECT_EQ(withoutIds(), before);
            EXPECT_EQ(preferences().integer("countPage"), counter);
        }
    }
    // Without the bad record the same file lands whole.
    const std::string good = json.substr(0, json.rfind(",\n")) + "]";
    const auto outcome = importStreamed(good, EventImport::Existing::Replace, 100);
    ASSERT_TRUE(outcome.summary);
    // 168 new February records, plus the six slots of 4 May from 9:00 to 12:00 updated under
    // Replace.
    EXPECT_EQ(outcome.summary->added, 28 * 6);
    EXPECT_EQ(outcome.summary->updated, 6);
}

// An export is read the same whole or in pieces of any size.
TEST_F(Transfer, AnExportReadsTheSameWholeOrInPieces) {
    // Each record spans two slots, i to i+2, so the next one takes over its second slot. Slots 0
    // to 9 end up holding ten records, which the plan must count.
    for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i)
        ASSERT_TRUE(record("2026-05-04", static_cast<int>(i), static_cast<int>(i) + 2, kAwkwardTexts[i], "尽情娱乐",
                           kAwkwardTexts[(i + 3) % kAwkwardTexts.size()])
                        .saved());
    for (auto format : {EventExport::Format::Json, EventExport::Format::Csv}) {
        const std::string text = exported(format);
        const EventImport::Options options{.format = EventImport::Format::Own, .fallbackCategory = {}, .now = importedAt};
        const auto whole = EventImport::read(text, options);
        ASSERT_TRUE(whole.plan) << whole.error;
        ASSERT_EQ(whole.plan->records.size(), kAwkwardTexts.size() + 1);
        // A one-byte piece splits every multi-byte character and CRLF; the other sizes cut at
        // varied places.
        for (const std::size_t piece : {1, 2, 3, 5, 13, 64}) {
            const auto pieces = EventImport::read(text, options, piece);
            ASSERT_TRUE(pieces.plan) << pieces.error;
            ASSERT_EQ(pieces.plan->records.size(), whole.plan->records.size());
            for (std::size_t r = 0; r < whole.plan->records.size(); ++r) {
                EXPECT_EQ(pieces.plan->records[r].texts, whole.plan->records[r].texts);
                EXPECT_EQ(pieces.plan->records[r].slots, whole.plan->records[r].slots);
                EXPECT_EQ(pieces.plan->records[r].placement, whole.plan->records[r].placement);
            }
        }
    }
}

TEST_F(Transfer, RecordedSlotsAreLeftAloneUnlessReplacedAndIdentifiersComeFromTheCounter) {
    ASSERT_TRUE(record("2026-05-04", 4, 6, "读书").saved());  // ids 1 and 2
    const std::string text = exported(EventExport::Format::Json);
    ASSERT_TRUE(record("2026-05-04", 4, 5, "跑步", "休息放松").saved());  // 9:00 now holds 跑步
    ASSERT_EQ(removeAll(), 2);
    ASSERT_TRUE(record("2026-05-04", 4, 5, "跑步", "休息放松").saved());  // id 3
    // The counter after id 3; the next identifier handed out must be counter + 1.
    const long long counter = preferences().integer("countPage");

    // Keep: slot 4 already holds 跑步 and is left alone, while slot 5 is free and takes a new
    // identifier from the counter.
    const auto kept = importText(text);
    EXPECT_EQ(kept.added, 1);
    EXPECT_EQ(kept.alreadyRecorded, 1);
    auto rows = TimeRecord::loadDay(store, local("2026-05-04 12:00"));
    EXPECT_EQ(rows[4].event->name, "跑步");
    EXPECT_EQ(rows[5].event->id, std::to_string(counter + 1));
    EXPECT_EQ(preferences().integer("countPage"), counter + 1);

    // Replace: both exported slots now hold records, so both are updated and none are added.
    const auto replaced = importText(text, EventImport::Existing::Replace);
    EXPECT_EQ(replaced.added, 0);
    EXPECT_EQ(replaced.updated, 2);
    rows = TimeRecord::loadDay(store, local("2026-05-04 12:00"));
    EXPECT_EQ(rows[4].event->name, "读书");
    EXPECT_EQ(rows[4].event->id, "3");  // an update keeps the record's identifier, as recording does
}

TEST_F(Transfer, TimewarriorIntervalsTakeTheSlotsTheyCoverForAQuarterHour) {
    // Shanghai is UTC+8: 01:10Z is 9:10 there.
    const std::string text = R"([
{"id":4,"start":"20260504T011000Z","end":"20260504T020000Z","tags":["高效工作","tolvane","review"],"annotation":"PR \"16\""},
{"id":3,"start":"20260504T025000Z","end":"20260504T031000Z","tags":["写作"]},
{"id":2,"start":"20260503T170000Z","end":"20260503T190000Z","tags":["尽情娱乐","游戏"]},
{"id":1,"start":"20260504T153000Z","end":"20260504T233000Z","tags":["休息放松","sleep"]}
])";
    // Local times at +08:00: interval 4 is 9:10 to 10:00, 3 is 10:50 to 11:10, 2 is 01:00 to 03:00
    // on 4 May, and 1 runs from 23:30 on 4 May to 07:30 on 5 May.
    const Moment now = local("2026-05-05 12:00");
    // With no fallback category, the second interval, tagged only 写作, has no category, and the
    // whole reading is refused.
    const auto refused = EventImport::readTimewarrior(text, Category(), now);
    EXPECT_FALSE(refused.plan);
    EXPECT_NE(refused.error.find("item 1: no tag names a category"), std::string::npos) << refused.error;

    const auto reading = EventImport::readTimewarrior(text, Category::Kind::Wasted, now);
    ASSERT_TRUE(reading.plan) << reading.error;
    const auto summary = EventImport::apply(store, preferences(), *reading.plan, EventImport::Existing::Keep);
    EXPECT_EQ(summary.added, 2 + 2);     // 9:00 and 9:30; 23:30 of the 4th and 7:00 of the 5th
    EXPECT_EQ(summary.outsideSlots, 2);  // 10:50–11:10 covers no slot for 15 minutes; 1:00–3:00 is before 7:00
    const auto rows = TimeRecord::loadDay(store, local("2026-05-04 12:00"));
    // 9:10 to 10:00 covers 20 minutes of the 9:00 slot and all of 9:30, enough for both; slots 3
    // and 6 to 8 stay free.
    ASSERT_TRUE(rows[4].event && rows[5].event);
    EXPECT_FALSE(rows[3].event || rows[6].event || rows[7].event || rows[8].event);
    EXPECT_EQ(rows[4].event->category, Category(Category::Kind::Productive));
    // The category tag leaves the name, the other tags are joined by ", ", and the annotation
    // becomes the description.
    EXPECT_EQ(rows[4].event->name, "tolvane, review");
    EXPECT_EQ(rows[4].event->description, "PR \"16\"");
    ASSERT_TRUE(rows[33].event);
    EXPECT_EQ(rows[33].event->name, "sleep");
    EXPECT_TRUE(TimeRecord::loadDay(store, local("2026-05-05 12:00"))[0].event);

    // Not a list; no start; an ISO time instead of the compact form; tags not a list; two category
    // tags; an interval from 1970. Each must be refused even with a fallback category.
    for (const char* bad : {"{}", "[{\"end\":\"20260504T020000Z\"}]", "[{\"start\":\"2026-05-04T01:00:00Z\"}]",
                            "[{\"start\":\"20260504T011000Z\",\"tags\":\"高效工作\"}]",
                            "[{\"start\":\"20260504T011000Z\",\"tags\":[\"高效工作\",\"无效工作\",\"x\"]}]",
                            "[{\"start\":\"19700101T000000Z\",\"end\":\"20260504T011000Z\",\"tags\":[\"x\"]}]"})
        EXPECT_FALSE(EventImport::readTimewarrior(bad, Category::Kind::Wasted, now).plan) << bad;
}

// What `timew export` writes for an interval without tags, and for one
// tagged only with a category: the name is the annotation, else a word that
// says it had no tag.
TEST_F(Transfer, TimewarriorIntervalsWithoutTagsAreNamedByTheirAnnotation) {
    const std::string text =
        "[\n"
        "{\"id\":3,\"start\":\"20260504T010000Z\",\"end\":\"20260504T020000Z\"},\n"
        "{\"id\":2,\"start\":\"20260504T020000Z\",\"end\":\"20260504T030000Z\",\"tags\":[\"高效工作\"],"
        "\"annotation\":\"review\"},\n"
        "{\"id\":1,\"start\":\"20260504T030000Z\",\"end\":\"20260504T040000Z\",\"annotation\":\"读 Timewarrior 的手册\"}\n"
        "]\n";
    // Each interval is one hour, together 01:00Z to 04:00Z, which is 9:00 to 12:00 at +08:00. That
    // gives two slots each: 4 and 5, 6 and 7, 8 and 9.
    const auto reading = EventImport::readTimewarrior(text, Category::Kind::Rest, importedAt);
    ASSERT_TRUE(reading.plan) << reading.error;
    EventImport::apply(store, preferences(), *reading.plan, EventImport::Existing::Keep);
    const auto rows = TimeRecord::loadDay(store, local("2026-05-04 12:00"));
    const struct {
        int slot;
        const char *name, *description;
        Category::Kind category;
    } expected[] = {{4, "无标签", "", Category::Kind::Rest},
                    {5, "无标签", "", Category::Kind::Rest},
                    {6, "review", "review", Category::Kind::Productive},
                    {7, "review", "review", Category::Kind::Productive},
                    {8, "读 Timewarrior 的手册", "读 Timewarrior 的手册", Category::Kind::Rest},
                    {9, "读 Timewarrior 的手册", "读 Timewarrior 的手册", Category::Kind::Rest}};
    for (const auto& e : expected) {
        ASSERT_TRUE(rows[e.slot].event) << e.slot;
        EXPECT_EQ(rows[e.slot].event->name, e.name);
        EXPECT_EQ(rows[e.slot].event->description, e.description);
        EXPECT_EQ(rows[e.slot].event->category, Category(e.category));
    }
    // A category tag alone needs no --category; no tag at all still does.
    const std::string categoryOnly = "[" + text.substr(text.find("{\"id\":2"), text.find("{\"id\":1") - text.find("{\"id\":2") - 2) + "]";
    const auto tagged = EventImport::readTimewarrior(categoryOnly, Category(), importedAt);
    ASSERT_TRUE(tagged.plan) << tagged.error << categoryOnly;
    EXPECT_EQ(tagged.plan->records.size(), 1u);
    // 31 characters is the length of the message for the first interval, which has no tag.
    EXPECT_EQ(EventImport::readTimewarrior(text, Category(), importedAt).error.substr(0, 31),
              "item 0: no tag names a category");
}

TEST_F(Transfer, RemovalTouchesOnlyItsRangeAndNeverGivesIdentifiersBack) {
    // Ids 1 to 34 fill 4 May; 35 and 36 take two slots of 5 May.
    ASSERT_TRUE(record("2026-05-04", 0, 34, "整天").saved());
    ASSERT_TRUE(record("2026-05-05", 0, 2, "次日").saved());
    const Moment day = local("2026-05-04 12:00");
    struct Case {
        int from, to, removed;
    } cases[] = {{4, 6, 2}, {4, 6, 0}, {33, 34, 1}, {0, 1, 1}, {3, 5, 1}, {6, 6, 0}, {8, 7, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EventRemoval::removeSlots(store, calendar::dateOf(day), SlotEdge(c.from), SlotEdge(c.to)), c.removed)
            << c.from << "-" << c.to;
    const auto rows = TimeRecord::loadDay(store, day);
    for (int slot = 0; slot < 34; ++slot) {
        // These slots are the ones the cases above removed.
        const bool gone = slot == 0 || slot == 3 || slot == 4 || slot == 5 || slot == 33;
        EXPECT_EQ(rows[slot].isFree(), gone) << slot;
    }
    EXPECT_EQ(TimeRecord::loadDay(store, local("2026-05-05 12:00"))[0].event->name, "次日");
    // One slot by its row, as the day list removes it.
    EXPECT_EQ(EventRemoval::removeSlot(store, rows[6]), 1);
    EXPECT_EQ(EventRemoval::removeSlot(store, rows[6]), 0);
    EXPECT_TRUE(TimeRecord::loadDay(store, day)[7].event);

    ASSERT_TRUE(record("2026-05-04", 4, 5, "again").saved());
    // 36 was the last identifier handed out, and removed ones are not handed out again, so the new
    // record gets 37.
    EXPECT_EQ(TimeRecord::loadDay(store, day)[4].event->id, "37");
}

TEST_F(Transfer, TheReportCountsEachShownSlotOnce) {
    // 4 + 2 + 6 = 12 slots lie inside the range; 8 May is outside it.
    ASSERT_TRUE(record("2026-05-04", 0, 4, "读书").saved());
    ASSERT_TRUE(record("2026-05-05", 0, 2, "跑步", "休息放松").saved());
    ASSERT_TRUE(record("2026-05-06", 0, 6, "读书").saved());
    ASSERT_TRUE(record("2026-05-08", 0, 1, "outside the range").saved());
    // Both ends count: 4 to 7 May is four days of 34 slots, 136 in all.
    const auto report = TimeReport::tally(store, local("2026-05-04 12:00"), local("2026-05-07 12:00"));
    EXPECT_EQ(report.days, 4);
    EXPECT_EQ(report.slots, 4 * 34);
    EXPECT_EQ(report.recordedSlots, 12);
    EXPECT_EQ(report.freeSlots(), 4 * 34 - 12);
    ASSERT_EQ(report.categories.size(), 5u);
    EXPECT_EQ(report.categories[0].label, "高效工作");
    // Ten slots of 高效工作 at half an hour each make 5.0 hours; the two slots of 跑步 at index 2 make
    // 1.0.
    EXPECT_DOUBLE_EQ(report.categories[0].hours(), 5.0);
    EXPECT_DOUBLE_EQ(report.categories[2].hours(), 1.0);
    ASSERT_EQ(report.names.size(), 2u);
    EXPECT_EQ(report.names[0].label, "读书");
    EXPECT_EQ(report.names[0].slots, 10);

    // A record off the slot edges shows in no slot, so it counts in none; one
    // stored after another of the same slot takes the slot over.
    const std::vector<Event> stored = {{.id = "900",
                                        .start = local("2026-05-05 07:10"),
                                        .end = local("2026-05-05 07:40"),
                                        .category = Category::Kind::Wasted,
                                        .name = "off the edge"},
                                       {.id = "901",
                                        .start = local("2026-05-05 07:00"),
                                        .end = local("2026-05-05 07:30"),
                                        .category = Category::Kind::Forced,
                                        .name = "stored last"}};
    // Inserted straight into the store, not recorded. 7:10 to 7:40 on 5 May starts off a slot
    // edge, and 7:00 to 7:30 takes slot 0, which 跑步 held.
    for (const Event& event : stored) store.insertEvent(event);
    const auto again = TimeReport::tally(store, local("2026-05-04 12:00"), local("2026-05-07 12:00"));
    // Still 12: the off-edge record adds no slot, and the later record only displaces 跑步.
    EXPECT_EQ(again.recordedSlots, 12);
    EXPECT_EQ(again.categories[4].slots, 0);
    EXPECT_EQ(again.categories[3].slots, 1);
    // Index 2 falls from two slots to one as 跑步 loses 7:00, and the names gain "stored last",
    // making three.
    EXPECT_EQ(again.categories[2].slots, 1);
    EXPECT_EQ(again.names.size(), 3u);
}

}  // namespace
}  // namespace tolvane::model

namespace tolvane::model {
namespace {

// Days at the edges of what the record holds: before 1970, where the seconds
// change their count of digits, offsets with seconds (local mean time before
// standard time), clocks that skip or repeat inside the day's slots in both
// hemispheres, leap days and the far future.
const char* const kEdgeDays[] = {
    "1880-06-01", "1900-05-04", "1915-06-01", "1960-03-01", "1969-07-20", "1969-12-31", "1970-01-01",
    "1971-06-01", "1973-03-03", "2001-09-08", "2001-09-09", "2024-02-29", "2026-03-28", "2026-04-04",
    "2026-04-05", "2026-05-04", "2026-09-05", "2026-10-04", "2026-10-24", "2026-12-31", "2038-01-19",
    "2100-02-28", "2286-11-20", "2300-12-31", "5138-11-17", "9999-12-31"};
// Each of these eight zones gets a run over all 26 edge days.
const char* const kZones[] = {"UTC",          "Asia/Shanghai",  "America/New_York", "Australia/Sydney",
                              "Pacific/Easter", "America/Nuuk", "Asia/Kathmandu",   "Europe/Dublin"};

// A home of its own for another store, the home before it back afterwards.
class OtherHome {
public:
    // previous_ is declared before home_, so TOLVANE_HOME is read before the TestHome member is
    // built; the destructor writes it back.
    OtherHome() : previous_(std::getenv("TOLVANE_HOME")) {}
    ~OtherHome() { ::setenv("TOLVANE_HOME", previous_.c_str(), 1); }
    OtherHome(const OtherHome&) = delete;
    OtherHome& operator=(const OtherHome&) = delete;

private:
    std::string previous_;
    testsupport::TestHome home_;
};

class RoundTrip : public Transfer {};

// Every day recorded whole, in every zone: an export imports into an empty
// store and exports again to the same bytes, and removing any one day leaves
// every other day's records.
TEST_F(RoundTrip, EveryDayInEveryZoneExportsImportsAndRemovesExactly) {
    for (const char* zoneName : kZones) {
        SCOPED_TRACE(zoneName);
        testsupport::ZoneScope zone(zoneName);
        OtherHome fresh;  // identifiers from 1, as in the store the export goes to
        std::map<std::string, std::set<std::string>> idsOfDay;
        for (const char* day : kEdgeDays) {
            // Each edge day is recorded from slot 0 to the last edge in one call, named "day" plus
            // the date, with the date in its other fields.
            const auto result = record(day, 0, SlotEdge::kLast, std::string("day ") + day, "休息放松", day);
            ASSERT_TRUE(result.saved()) << day;
            // At least 32 of the day's 34 slots must be inserted.
            EXPECT_GE(result.inserted, 32) << day;
            for (const SlotRow& row : TimeRecord::loadDay(store, local(std::string(day) + " 12:00")))
                if (row.event) idsOfDay[day].insert(row.event->id);
            // Every inserted record must show in the day's rows under an identifier of its own.
            EXPECT_EQ(idsOfDay[day].size(), static_cast<std::size_t>(result.inserted)) << day << ": every record shows";
        }
        for (const Event& e : store.allEvents()) EXPECT_LT(e.start, e.end) << e.name;

        for (auto format : {EventExport::Format::Json, EventExport::Format::Csv}) {
            const std::string first = exported(format);
            // Inside a second OtherHome the export must import with no record outside the slots
            // and none already recorded, then export again to the same bytes.
            OtherHome empty;
            const auto reading = EventImport::readOwnFormat(first, local("2026-05-05 08:00"));
            ASSERT_TRUE(reading.plan) << reading.error;
            const auto summary = EventImport::apply(store, preferences(), *reading.plan, EventImport::Existing::Keep);
            EXPECT_EQ(summary.outsideSlots + summary.alreadyRecorded, 0);
            const std::string again = exported(format);
            // std::mismatch finds the first differing character, and 160 characters from there are
            // shown on failure.
            const auto differs = std::mismatch(first.begin(), first.end(), again.begin(), again.end()).first;
            EXPECT_TRUE(again == first) << "first difference: "
                                        << first.substr(static_cast<std::size_t>(differs - first.begin()), 160);
        }

        // `left` counts down as each day is removed. Each removal must take exactly that day's
        // identifiers and leave every other record.
        std::size_t left = store.allEvents().size();
        for (const char* day : kEdgeDays) {
            const int removed = EventRemoval::removeSlots(store, calendar::dateOf(local(std::string(day) + " 12:00")),
                                                          SlotEdge::dayStart(), SlotEdge::dayEnd());
            EXPECT_EQ(removed, static_cast<int>(idsOfDay[day].size())) << day;
            left -= idsOfDay[day].size();
            std::set<std::string> remaining;
            for (const Event& e : store.allEvents()) remaining.insert(e.id);
            EXPECT_EQ(remaining.size(), left) << "after " << day;
            for (const std::string& id : idsOfDay[day]) EXPECT_FALSE(remaining.count(id)) << day;
        }
    }
}

// A range of days exports the records of those days, whatever their length of
// seconds or sign, and every record when a side is open.
TEST_F(RoundTrip, ExportRangesTakeEveryRecordOfTheirDays) {
    // UTC, with one record per day at slot 4, named by its day.
    testsupport::ZoneScope zone("UTC");
    for (const char* day : {"1960-03-01", "1969-12-31", "2001-09-09", "2026-05-04", "5138-11-17", "9999-12-31"})
        ASSERT_TRUE(record(day, 4, 5, day).saved());
    struct Case {
        std::optional<const char*> from, to;
        std::vector<std::string> names;
    };
    // Both ends of a range are included, as 1969-12-31 to 2001-09-09 shows. A range lying between
    // two recorded days gives none, and an open side reaches the first or last record.
    const Case cases[] = {
        {std::nullopt, "2030-01-01", {"1960-03-01", "1969-12-31", "2001-09-09", "2026-05-04"}},
        {"2026-01-01", std::nullopt, {"2026-05-04", "5138-11-17", "9999-12-31"}},
        {"1969-12-31", "2001-09-09", {"1969-12-31", "2001-09-09"}},
        {"1960-03-02", "1969-12-30", {}},
        {std::nullopt, std::nullopt, {"1960-03-01", "1969-12-31", "2001-09-09", "2026-05-04", "5138-11-17", "9999-12-31"}},
    };
    for (const Case& c : cases) {
        // A day becomes noon of that day; nullopt leaves that side of the range open.
        const auto moment = [](std::optional<const char*> day) -> std::optional<Moment> {
            if (!day) return std::nullopt;
            return local(std::string(*day) + " 12:00");
        };
        std::vector<std::string> names;
        for (const Event& e : EventExport::eventsOfDays(store, moment(c.from), moment(c.to))) names.push_back(e.name);
        EXPECT_EQ(names, c.names) << c.from.value_or("…") << " to " << c.to.value_or("…");
    }
}

// An offset with seconds cannot be written in ISO 8601: such a time is written
// in UTC, so that it names the very instant.
TEST_F(RoundTrip, TimesWithOffsetsOfSecondsAreWrittenInUtc) {
    struct Case {
        const char* zone;
        const char* local;
        const char* written;
    };
    // Worked case: in Shanghai in 1900, 9:00 local is 00:54:17Z, an offset of +08:05:43. That
    // offset has seconds, so the time is written in UTC. Kathmandu's +05:45 has no seconds and is
    // kept as it is.
    for (const Case& c : {Case{"Asia/Shanghai", "1900-05-04 09:00", "1900-05-04T00:54:17Z"},
                          Case{"Europe/Amsterdam", "1930-05-15 09:00", "1930-05-15T07:40:28Z"},
                          Case{"Africa/Monrovia", "1971-06-01 09:00", "1971-06-01T09:44:30Z"},
                          Case{"Asia/Shanghai", "2026-05-04 09:00", "2026-05-04T09:00:00+08:00"},
                          Case{"Asia/Kathmandu", "2026-05-04 09:00", "2026-05-04T09:00:00+05:45"}}) {
        testsupport::ZoneScope zone(c.zone);
        const Moment moment = local(c.local);
        EXPECT_EQ(isoTime::textOf(moment), c.written) << c.zone;
        // Reading the written text back must give the same moment in every case.
        EXPECT_EQ(isoTime::momentOfText(c.written), moment) << c.zone;
    }
}

}  // namespace
}  // namespace tolvane::model
