/*
 * Checks the one-line JSON form that syncLine gives journal entries and headers. Every kind of
 * slot and goal change must come back unchanged through line and readLine, and stay on a single
 * line. Each must also match a fixed byte layout, carry text that is not UTF-8 out as replacement
 * characters, and pass over keys the reader does not know. readLine must refuse any line that
 * lacks a whole change, including every cut-short prefix of a valid line. readHeader must tell its
 * own version apart from newer ones and from anything else.
 */
#include <gtest/gtest.h>

#include "model/SyncLine.h"

namespace tolvane::model {
namespace {

// Device identity put into every stamp and goal key here; it reappears verbatim after the counters
// in each "at" value and in the header.
const std::string kDevice = "3f9a0c1d2b4e5f60";

// Whole seconds only, since the line form writes instants as integer seconds.
Moment seconds(std::int64_t count) { return Moment(std::chrono::seconds(count)); }

JournalEntry slotEntry() {
    // A written slot whose texts hold quotes, a backslash, a newline, a tab and the control byte
    // 0x01, all of which line must escape. The stamp {1764547200123, 2, kDevice} is written as
    // "at":"1764547200123-2-" followed by the device.
    return {{1764547200123, 2, kDevice},
            SlotChange{.start = seconds(1764547200),
                       .kind = ChangeKind::Written,
                       .end = seconds(1764549000),
                       .category = Category::fromStored("高效工作"),
                       .name = "读书 \"引号\" \\ 反斜杠",
                       .description = "第一行\n第二行\t制表\x01",
                       .people = "小王",
                       .place = "图书馆",
                       .lastModified = "2026-12-01 02:00:00 +0000"}};
}

TEST(SyncLineTest, EveryKindOfChangeRoundTrips) {
    const SlotChange cleared = SlotChange::cleared(seconds(1764547200));
    GoalChange goal{.goal = {kDevice, 7}, .kind = ChangeKind::Written, .deadline = "2026年06月01日前",
                    .title = "Run 10 km", .state = GoalState::Achieved};
    GoalChange open = goal;
    open.state = GoalState::Open;
    const GoalChange deleted = GoalChange::removed({kDevice, 7});
    SlotChange beforeEpoch = std::get<SlotChange>(slotEntry().change);
    // Negative seconds check that instants before the epoch keep their sign on the way out and
    // back.
    beforeEpoch.start = seconds(-86400);
    beforeEpoch.end = seconds(-84600);
    // A category the store holds that names none of the five goes as it is.
    SlotChange otherCategory = std::get<SlotChange>(slotEntry().change);
    otherCategory.category = Category::fromStored("Gardening");
    for (const JournalEntry& entry :
         {slotEntry(), JournalEntry{{1, 0, kDevice}, cleared}, JournalEntry{{2, 0, kDevice}, goal},
          JournalEntry{{3, 0, kDevice}, open}, JournalEntry{{4, 1, kDevice}, deleted},
          JournalEntry{{5, 0, kDevice}, beforeEpoch}, JournalEntry{{6, 0, kDevice}, otherCategory}}) {
        const std::string text = syncLine::line(entry);
        // The description holds a real newline; it must leave escaped, or one change would span
        // two lines of the journal.
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        const auto back = syncLine::readLine(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, entry) << text;
    }
}

TEST(SyncLineTest, WritesTheDocumentedForm) {
    EXPECT_EQ(syncLine::line({{1764547200123, 0, kDevice}, SlotChange::cleared(seconds(1764547200))}),
              R"({"at":"1764547200123-0-3f9a0c1d2b4e5f60","slot":1764547200,"cleared":true})");
    // Instants as the integer seconds the store keeps; the category by its stored name.
    EXPECT_EQ(syncLine::line(slotEntry()),
              R"({"at":"1764547200123-2-3f9a0c1d2b4e5f60","slot":1764547200,"end":1764549000,"category":"高效工作",)"
              R"("name":"读书 \"引号\" \\ 反斜杠","description":"第一行\n第二行\t制表\u0001","actor":"小王",)"
              R"("location":"图书馆","lastmodify":"2026-12-01 02:00:00 +0000"})");
    EXPECT_EQ(syncLine::header(kDevice), R"({"journal":"tolvane","version":1,"device":"3f9a0c1d2b4e5f60"})");
}

TEST(SyncLineTest, TextsThatAreNotUtf8GoOutReadable) {
    JournalEntry entry = slotEntry();
    std::get<SlotChange>(entry.change).name = "ab\xff\xc3(";
    const auto back = syncLine::readLine(syncLine::line(entry));
    ASSERT_TRUE(back);
    // 0xFF can never start a UTF-8 sequence, and 0xC3 is followed by '(' rather than a
    // continuation byte, so each becomes one U+FFFD (EF BF BD) and the '(' is kept.
    EXPECT_EQ(std::get<SlotChange>(back->change).name, "ab\xEF\xBF\xBD\xEF\xBF\xBD(");
}

TEST(SyncLineTest, LeavesAsideKeysALaterVersionAdds) {
    const auto entry = syncLine::readLine(
        R"({"at":"1-0-3f9a0c1d2b4e5f60","slot":60,"cleared":true,"reason":"moved","extra":{"a":1}})");
    ASSERT_TRUE(entry);
    // A cleared slot reads back as a Removed change even with unknown keys, a nested object among
    // them, beside it.
    EXPECT_EQ(std::get<SlotChange>(entry->change).kind, ChangeKind::Removed);
}

TEST(SyncLineTest, RefusesLinesThatHoldNoWholeChange) {
    const std::string whole = syncLine::line(slotEntry());
    // Besides the prefixes added below, these cover: empty input; JSON that is no object; a
    // missing at or slot; an at that is no stamp; a slot given as a string or with a fraction; a
    // written slot lacking its other fields; a goal key whose number is not a number or whose
    // device part is no identity; and achieved given as a string.
    std::vector<std::string> lines = {
        "",
        "{}",
        "[]",
        "null",
        R"({"at":"1-0-3f9a0c1d2b4e5f60"})",
        R"({"slot":60,"cleared":true})",
        R"({"at":"bad","slot":60,"cleared":true})",
        R"({"at":"1-0-3f9a0c1d2b4e5f60","slot":"60","cleared":true})",
        R"({"at":"1-0-3f9a0c1d2b4e5f60","slot":60.5,"cleared":true})",
        R"({"at":"1-0-3f9a0c1d2b4e5f60","slot":60,"end":90,"name":"x"})",
        R"({"at":"1-0-3f9a0c1d2b4e5f60","goal":"3f9a0c1d2b4e5f60/x","deleted":true})",
        R"({"at":"1-0-3f9a0c1d2b4e5f60","goal":"../x/7","deleted":true})",
        R"({"at":"1-0-3f9a0c1d2b4e5f60","goal":"3f9a0c1d2b4e5f60/7","title":"t","deadline":"d","achieved":"yes"})",
    };
    // Every prefix of a whole line: what a writer killed part way leaves.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) lines.push_back(whole.substr(0, cut));
    // No prefix reaches the closing brace, so each must fail rather than read as a shorter change.
    for (const std::string& line : lines) EXPECT_FALSE(syncLine::readLine(line)) << line;
}

TEST(SyncLineTest, ReadsHeadersOfItsVersionAndTellsNewerOnesApart) {
    const auto own = syncLine::readHeader(syncLine::header(kDevice));
    ASSERT_TRUE(own.header);
    EXPECT_EQ(own.header->device, kDevice);
    EXPECT_EQ(own.header->version, syncLine::kVersion);

    // A newer version yields no header but is reported apart from other failures, with its number.
    const auto newer = syncLine::readHeader(R"({"journal":"tolvane","version":2,"device":"3f9a0c1d2b4e5f60"})");
    EXPECT_FALSE(newer.header);
    EXPECT_EQ(newer.problem, syncLine::HeaderProblem::NewerVersion);
    EXPECT_EQ(newer.version, 2);

    // Version 0 counts as no journal at all rather than an older one, and so do a device part that
    // is no identity and a line that is an entry.
    for (const char* other : {R"({"journal":"other","version":1,"device":"3f9a0c1d2b4e5f60"})",
                              R"({"journal":"tolvane","version":0,"device":"3f9a0c1d2b4e5f60"})",
                              R"({"journal":"tolvane","version":1,"device":"../.."})", R"({"at":"1-0-x"})", "{}"}) {
        const auto reading = syncLine::readHeader(other);
        EXPECT_FALSE(reading.header) << other;
        EXPECT_EQ(reading.problem, syncLine::HeaderProblem::NotAJournal) << other;
    }
}

}  // namespace
}  // namespace tolvane::model
