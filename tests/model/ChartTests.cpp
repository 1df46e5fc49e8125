/*
 * Checks how ChartFile turns slot rows into five percentage texts, writes them to a property-list
 * file and reads them back. categoryShares counts each row's category against the number of rows
 * that have time. writeShares stores the five texts under "data", one map of one key per share.
 * readShares and readValues recover the texts and fall back to zeros or to no result for files
 * they cannot use, and shareOf turns one stored text into a number.
 */
#include <fstream>

#include "model/ChartFile.h"
#include "model/Slots.h"
#include "model/StoreFixture.h"
#include "model/Support.h"
#include "model/TimeRecord.h"
#include "platform/PropertyList.h"

namespace tolvane::model {
namespace {

using testsupport::local;

// n rows of a category (empty for free slots).
std::vector<SlotRow> rows(std::initializer_list<std::pair<const char*, int>> runs) {
    // Every row gets the same one-second span, so it counts as time and only its category decides
    // where it is counted.
    std::vector<SlotRow> out;
    for (const auto& [category, count] : runs)
        for (int i = 0; i < count; ++i) {
            SlotRow row{.start = Moment(std::chrono::seconds(1)), .end = Moment(std::chrono::seconds(2)),
                        .event = std::nullopt};
            // An empty category string has '\0' as its first character, so the row keeps no event
            // and is a free slot.
            if (*category) {
                row.event.emplace();
                row.event->start = row.start;
                row.event->end = row.end;
                row.event->category = Category::fromStored(category);
            }
            out.push_back(row);
        }
    return out;
}

// The rows, and `count` slots with no time after them.
std::vector<SlotRow> skipping(std::vector<SlotRow> rows, int count) {
    // A default Moment for both start and end gives a row of no length, which categoryShares
    // leaves out of the total, as the last case shows.
    for (int i = 0; i < count; ++i) rows.push_back({.start = Moment{}, .end = Moment{}, .event = std::nullopt});
    return rows;
}

TEST(Chart, SharesOfAllSlotsOfThePeriod) {
    using Shares = std::array<std::string, 5>;
    struct Case {
        const char* what;
        std::vector<SlotRow> input;
        Shares expected;
    };
    // The five shares come in a fixed order: 高效工作, 无效工作, 休息放松, 尽情娱乐, 强迫工作. Each is a two-decimal
    // percentage of the rows with time. One slot of 34 is 2.94, and seven of 231 + 7 = 238 is also
    // 2.94. In the "unknown category" case, 休息 matches no share but still counts in the total, so
    // 17 rows of 无效工作 out of 34 give 50.00. With two skipped slots, 16 of the 32 rows with time
    // gives 50.00, not 16 of 34.
    const Case cases[] = {
        {"free day", rows({{"", 34}}), {"0.00", "0.00", "0.00", "0.00", "0.00"}},
        {"all efficient", rows({{"高效工作", 34}}), {"100.00", "0.00", "0.00", "0.00", "0.00"}},
        {"half efficient", rows({{"高效工作", 17}, {"", 17}}), {"50.00", "0.00", "0.00", "0.00", "0.00"}},
        {"one forced", rows({{"强迫工作", 1}, {"", 33}}), {"0.00", "0.00", "0.00", "0.00", "2.94"}},
        {"a week's fun", rows({{"尽情娱乐", 7}, {"", 231}}), {"0.00", "0.00", "0.00", "2.94", "0.00"}},
        {"unknown category", rows({{"休息", 17}, {"无效工作", 17}}), {"0.00", "50.00", "0.00", "0.00", "0.00"}},
        {"no rows", {}, {"0.00", "0.00", "0.00", "0.00", "0.00"}},
        {"slots the clocks skip are no time", skipping(rows({{"高效工作", 16}, {"", 16}}), 2),
         {"50.00", "0.00", "0.00", "0.00", "0.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChartFile::categoryShares(c.input), c.expected);
    }
}

// Adds nothing to StoreTest; the day test uses its store.
class ChartFileTest : public testsupport::StoreTest {};

TEST_F(ChartFileTest, ShowingADayRewritesTheFileInItsFixedShape) {
    const Moment day = local("2014-05-01 12:00");
    // Only the first slot's bounds are used, to place a single 休息放松 record in slot 0.
    const std::vector<SlotRow> slots = slots::freeSlots(day);
    store.insertEvent(event("1", slots[0].start, slots[0].end, "x", "休息放松"));
    // The day has 34 rows and one of them is 休息放松, so position 2 holds 1 / 34 = 2.94.
    ASSERT_TRUE(ChartFile::writeShares(TimeRecord::loadDay(store, day)));

    const auto root = platform::PropertyList::read(ChartFile::path());
    ASSERT_TRUE(root && root->isMap());
    // The shape is exact: one top-level key, "data", holding five maps that each have only
    // "value".
    ASSERT_EQ(root->asMap().size(), 1u);
    const platform::Value* data = root->asMap().find("data");
    ASSERT_TRUE(data && data->isArray());
    ASSERT_EQ(data->asArray().size(), 5u);
    const char* expected[] = {"0.00", "0.00", "2.94", "0.00", "0.00"};
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& entry = data->asArray()[i].asMap();
        ASSERT_EQ(entry.size(), 1u);
        EXPECT_EQ(entry.find("value")->asString(), expected[i]);
    }
    EXPECT_EQ(ChartFile::readShares()[2], "2.94");

    // A week load replaces the day's figures.
    ASSERT_TRUE(ChartFile::writeShares(TimeRecord::loadPeriod(store, calendar::weekDaySpans(day)).flat()));
    // flat() joins the seven days' rows into one list, so the single 休息放松 slot is measured against
    // all seven days.
    EXPECT_EQ(ChartFile::readShares()[2], "0.42");  // 1 of 238
}

TEST_F(ChartFileTest, AnUnreadableChartFileReadsAsZeros) {
    // The directory may not exist yet, so it is made before text that is no property list is
    // written; readShares then gives "0.00" rather than failing.
    std::filesystem::create_directories(ChartFile::path().parent_path());
    std::ofstream(ChartFile::path()) << "garbage";
    EXPECT_EQ(ChartFile::readShares()[0], "0.00");
}

TEST(Chart, AValueTextCountsByItsLeadingNumber) {
    struct Case {
        const char* text;
        float share;
    };
    // Leading spaces are skipped and reading stops at the first character that cannot continue a
    // number, so "1e2" is 100. A negative value, NaN, infinity or no number at all each give 0.
    for (const Case& c : {Case{"50.00", 50}, Case{" 2.94", 2.94f}, Case{"12abc", 12}, Case{"abc", 0}, Case{"", 0},
                          Case{"-5", 0}, Case{"nan", 0}, Case{"inf", 0}, Case{"1e2", 100}})
        EXPECT_FLOAT_EQ(ChartFile::shareOf(c.text), c.share) << c.text;
}

TEST_F(ChartFileTest, TheValuesAreReadAsTheFileHoldsThem) {
    using platform::Value;
    using platform::ValueArray;
    using platform::ValueMap;
    // Built by hand with entries readValues must get past: a map without "value", a bare string,
    // and six entries where five are expected.
    ValueArray data;
    data.push_back(Value(ValueMap{{"value", Value(std::string("50.00"))}}));
    data.push_back(Value(ValueMap{{"other", Value(std::string("1"))}}));
    data.push_back(Value(std::string("not an entry")));
    for (int i = 0; i < 3; ++i) data.push_back(Value(ValueMap{{"value", Value(std::string("x"))}}));
    ASSERT_TRUE(platform::PropertyList::write(ChartFile::path(), Value(ValueMap{{"data", Value(std::move(data))}}),
                                              platform::Durability::Unsynced));
    // readValues keeps one text per entry, with "" for each entry that has no usable "value".
    // readShares takes the first five, turns the empty ones into "0.00" and keeps other text, such
    // as "x", as it stands.
    EXPECT_EQ(ChartFile::readValues(), (std::vector<std::string>{"50.00", "", "", "x", "x", "x"}));
    EXPECT_EQ(ChartFile::readShares(), (std::array<std::string, 5>{"50.00", "0.00", "0.00", "x", "x"}));

    // When "data" is not an array, or when the file is no property list at all, readValues gives
    // no result rather than an empty list.
    ASSERT_TRUE(platform::PropertyList::write(ChartFile::path(), Value(ValueMap{{"data", Value(std::string("no"))}}),
                                              platform::Durability::Unsynced));
    EXPECT_FALSE(ChartFile::readValues());
    std::ofstream(ChartFile::path()) << "garbage";
    EXPECT_FALSE(ChartFile::readValues());
}

}  // namespace
}  // namespace tolvane::model
