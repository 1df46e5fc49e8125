/*
 * Checks the analytics records against fixed expectations: the attribute maps that launch,
 * terminate, error, event and attribute-event records build, the whole-millisecond durations timed
 * records measure from their stamp, and the byte limits on event labels and attribute pairs.
 * Records are built at the fixed stamp kNow, and whole maps are compared as Values so a mismatch
 * prints both sides. Warnings are captured by WarningLog, which installs a TLYWarning listener
 * that appends to a vector and clears it again on destruction.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/TLYEkv.h"
#include "analytics/TLYError.h"
#include "analytics/TLYEvent.h"
#include "analytics/TLYLaunch.h"
#include "analytics/TLYTerminate.h"
#include "analytics/TLYWarning.h"
#include "support/TestHome.h"

namespace tolvane::analytics {
namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

// 2023-11-14 22:13:20.25 UTC
constexpr double kNow = 1700000000.25;

// Zero or a negative count gives an empty string; a two-byte piece repeated 128 times is 256
// bytes.
std::string repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Collects the warnings instead of the platform log for the life of a test.
class WarningLog {
public:
    WarningLog() {
        // The listener writes into this object's lines, so the destructor replaces it with an
        // empty one before the vector goes away.
        TLYWarning::setListener([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~WarningLog() { TLYWarning::setListener({}); }
    std::vector<std::string> lines;
};

TEST(Records, AttributeMapsHoldTheirMembersOnlyWhenTheirConditionHolds) {
    // Pins the zone so the date and time derived from kNow are the UTC ones the cases expect.
    testsupport::ZoneScope utc("UTC");
    TLYTerminate fullTerminate("S1", kNow);
    fullTerminate.duration = 42.5;
    fullTerminate.pageViews = {{"Main", 12}, {"Chart", 3}};
    fullTerminate.latitude = 31.25;
    fullTerminate.longitude = 121.5;
    fullTerminate.gpsTime = 1700000000123;
    // No session and no duration set: the expected map has no session_id and still shows duration
    // as 0.0, with no location since longitude is unknown.
    TLYTerminate halfLocation(std::nullopt, kNow);
    halfLocation.latitude = 31.25;  // longitude unknown: no location at all
    TLYEvent fullEvent("open", "menu", 3, "S1", kNow);
    fullEvent.setDu(1500);
    // The empty label and the count of zero are both expected to be left out of the map.
    TLYEvent bareEvent("open", "", 0, std::nullopt, kNow);
    // Stamp 0 is expected to format as the epoch's date and time and to drop the ts key that a
    // nonzero stamp adds.
    TLYEvent unstampedEvent("open", std::nullopt, 1, "S1", 0);
    // Attribute events carry no date or time: id and ts first, then the given pairs, with du last
    // once a duration is set.
    TLYEkv ekv("buy", "order-7", ValueMap{{"item", "tea"}}, kNow);
    ekv.setDu(20);
    TLYEkv untimedEkv("buy", std::nullopt, ValueMap{{"item", "tea"}}, kNow);

    struct Case {
        const char* name;
        ValueMap actual;
        ValueMap expected;
    };
    const Value date = "2023-11-14";
    const Value time = "22:13:20";
    const Case cases[] = {
        {"launch", TLYLaunch("S1", kNow).attributes(), {{"date", date}, {"time", time}, {"session_id", "S1"}}},
        {"launch without session", TLYLaunch(std::nullopt, kNow).attributes(), {{"date", date}, {"time", time}}},
        {"terminate, everything known",
         fullTerminate.attributes(),
         {{"date", date},
          {"time", time},
          {"session_id", "S1"},
          {"duration", 42.5},
          {"activities", ValueArray{ValueArray{"Main", 12}, ValueArray{"Chart", 3}}},
          {"lat", 31.25},
          {"lng", 121.5},
          {"gps_time", std::int64_t{1700000000123}}}},
        {"terminate, half a location", halfLocation.attributes(), {{"date", date}, {"time", time}, {"duration", 0.0}}},
        {"error",
         TLYError("crash report", "S1", kNow).attributes(),
         {{"date", date},
          {"time", time},
          {"message_type", "error"},
          {"context", "crash report"},
          {"session_id", "S1"}}},
        {"event, everything set",
         fullEvent.attributes(),
         {{"date", date},
          {"time", time},
          {"label", "menu"},
          {"ts", kNow},
          {"tag", "open"},
          {"acc", 3},
          {"du", 1500},
          {"session_id", "S1"}}},
        {"event, empty label and no count",
         bareEvent.attributes(),
         {{"date", date}, {"time", time}, {"ts", kNow}, {"tag", "open"}}},
        {"event, stamp zero",
         unstampedEvent.attributes(),
         {{"date", "1970-01-01"}, {"time", "00:00:00"}, {"tag", "open"}, {"acc", 1}, {"session_id", "S1"}}},
        {"attribute event, timed", ekv.attributes(), {{"id", "buy"}, {"ts", kNow}, {"item", "tea"}, {"du", 20}}},
        {"attribute event, untimed", untimedEkv.attributes(), {{"id", "buy"}, {"ts", kNow}, {"item", "tea"}}},
    };
    // The case name is streamed so a failure shows which record went wrong.
    for (const Case& c : cases) EXPECT_EQ(Value(c.actual), Value(c.expected)) << c.name;

    EXPECT_EQ(TLYLaunch(std::nullopt, kNow).type(), "launch");
    EXPECT_EQ(fullTerminate.type(), "terminate");
    EXPECT_EQ(TLYError("", std::nullopt, kNow).type(), "error");
    EXPECT_EQ(fullEvent.type(), "event");
}

TEST(Records, TimedRecordsMeasureWholeMillisecondsFromTheirStamp) {
    // updateDu takes the current time in seconds and stores the gap since the stamp in whole
    // milliseconds: 1001.2345 - 1000 = 1.2345 s becomes 1234, the fraction dropped.
    TLYEvent event("open", std::nullopt, 0, std::nullopt, 1000.0);
    event.updateDu(1001.2345);
    EXPECT_EQ(event.du(), 1234);
    TLYEkv ekv("buy", std::nullopt, {}, 1000.0);
    // Six hours is 21600 s, so 21600000 ms, which still fits an int32.
    ekv.updateDu(1000.0 + 6 * 3600);
    EXPECT_EQ(ekv.du(), 21600000);
    // A stamp weeks old does not wrap around.
    ekv.updateDu(1000.0 + 60 * 86400);
    // Sixty days is 5184000 s, 5184000000 ms, past the int32 maximum of 2147483647, so the
    // duration stops at that maximum.
    EXPECT_EQ(ekv.du(), std::numeric_limits<std::int32_t>::max());
}

TEST(Records, ALongLabelIsCutOnACharacterBoundaryWithAWarning) {
    struct Case {
        std::string label;
        std::string kept;
        bool warned;
    };
    const std::string twoByte = "\xC3\xA9";  // é
    // The limit is 256 bytes: a longer label keeps the longest prefix that ends on a whole
    // character and logs one warning.
    const Case cases[] = {
        {repeat(twoByte, 128), repeat(twoByte, 128), false},             // exactly 256 bytes
        {"a" + repeat(twoByte, 128), "a" + repeat(twoByte, 127), true},  // 257: the last é would be split
        {repeat("x", 300), repeat("x", 256), true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        WarningLog warnings;
        TLYEvent event("open", c.label, 1, std::nullopt, kNow);
        EXPECT_EQ(event.label(), c.kept) << c.label.size();
        // ASSERT rather than EXPECT, so lines[0] is not read when the count is wrong.
        ASSERT_EQ(warnings.lines.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            // The warning quotes the full original label, not the cut one.
            EXPECT_EQ(warnings.lines[0], "(Warning) Tally event label (" + c.label + ") max bytes length > 256");
        }
    }
    WarningLog warnings;
    // An absent label stays absent rather than becoming empty, and raises no warning.
    TLYEvent unlabelled("open", std::nullopt, 1, std::nullopt, kNow);
    EXPECT_FALSE(unlabelled.label().has_value());
    EXPECT_TRUE(warnings.lines.empty());
}

TEST(Records, AttributeEventsKeepTenPairsCutToTheirLimits) {
    ValueMap eleven;
    for (int i = 0; i < 11; ++i) eleven.set("k" + std::to_string(i), "v" + std::to_string(i));
    const ValueMap tenPairs = TLYEkv("e", std::nullopt, eleven, kNow).attributes();
    // No duration was set, so the map holds id, ts and the ten kept pairs: 2 + 10 = 12.
    EXPECT_EQ(tenPairs.size(), 12u);  // id, ts and ten pairs
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(tenPairs.contains("k" + std::to_string(i))) << i;
    // k9 kept and k10 dropped means the first ten inserted survive; in text order k10 sorts before
    // k2 and k9 would be lost instead.
    EXPECT_FALSE(tenPairs.contains("k10"));

    const std::string threeByte = "\xE4\xB8\xAD";              // 中
    const std::string longKey = repeat("k", 127) + threeByte;  // 130 bytes
    // Only text is cut: string values to 256 bytes and their keys to 128; other values and their
    // keys are expected unchanged.
    const ValueMap values{
        {"long", repeat(threeByte, 100)},      // 300 bytes
        {longKey, "short"},                    // key over 128
        {"count", 7},                          // not text: kept as it is
        {repeat("n", 200), ValueArray{1, 2}},  // not text, long key: kept as it is
        {"id", "replaced"},
    };
    TLYEkv ekv("e", std::nullopt, values, kNow);
    ekv.setDu(5);
    const ValueMap cut = ekv.attributes();
    // 85 three-byte characters are 255 bytes and 86 would be 258; the key keeps its 127 single
    // bytes since the three-byte one would end at byte 130. A pair keyed id replaces the record's
    // own id but keeps first place.
    const ValueMap expected{
        {"id", "replaced"},
        {"ts", kNow},
        {"long", repeat(threeByte, 85)},  // 255 bytes: an 86th 中 would pass 256
        {repeat("k", 127), "short"},      // the 中 would end past byte 128
        {"count", 7},
        {repeat("n", 200), ValueArray{1, 2}},
        {"du", 5},
    };
    EXPECT_EQ(Value(cut), Value(expected));
    // Order is part of the expectation: id first even when a pair overrides it, du after every
    // pair.
    EXPECT_EQ(cut.begin()->first, "id");
    EXPECT_EQ((cut.end() - 1)->first, "du");
}

}  // namespace
}  // namespace tolvane::analytics
