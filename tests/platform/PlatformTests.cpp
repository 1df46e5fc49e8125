/*
 * Tests the platform layer: exact decimal parsing, the ordered ValueMap and the destruction of
 * deeply nested Values, XML property list round trips and nesting limits, atomic file replacement,
 * folder lookup from the environment, and a preference store kept in one property list file that
 * several instances and processes share. Tests that touch the disk work under the root of a
 * TestHome, which also sets TOLVANE_HOME.
 */
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "platform/Value.h"
#include "support/TestHome.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, because
// the stream just fails.
std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Decimal, KeepsTheExactTextAndReadsWholeNumbers) {
    struct Case {
        const char* text;
        bool valid;
        std::optional<std::int64_t> integer;
    };
    // The rows show the accepted grammar: an optional minus, no leading zero, at least one digit
    // after a point and after e, and no plus sign. toInteger answers only for whole values that
    // fit in 64 bits, so 0.1 and the thirty-digit number give nothing, while 12.0 and 1.2e1 both
    // give 12.
    const Case cases[] = {
        {"0.1", true, std::nullopt},
        {"123456789012345678901234567890", true, std::nullopt},
        {"-42", true, -42},
        {"12.0", true, 12},
        {"1.2e1", true, 12},
        {"01", false, {}},
        {"-", false, {}},
        {"1.", false, {}},
        {"1e", false, {}},
        {"+1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto decimal = Decimal::parse(c.text);
        ASSERT_EQ(decimal.has_value(), c.valid);
        if (!c.valid) continue;
        // text() gives back the input exactly, so 12.0 is not rewritten as 12.
        EXPECT_EQ(decimal->text(), c.text);
        EXPECT_EQ(decimal->toInteger(), c.integer);
    }
}

TEST(ValueMap, KeepsFirstArrivalOrderAndReplacesInPlace) {
    ValueMap map;
    map.set("b", 1);
    map.set("a", 2);
    // Setting a key that is already present replaces its value but keeps its first position, so
    // the order stays b, a.
    map.set("b", 3);
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(map.find("b")->integerOr(0), 3);
    EXPECT_TRUE(map.erase("b"));
    EXPECT_EQ(map.find("b"), nullptr);
    EXPECT_EQ(map.find("a")->integerOr(0), 2);
}

std::vector<std::string> keysOf(const ValueMap& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map) keys.push_back(entry.first);
    return keys;
}

TEST(ValueMap, TakingEntriesOverEqualsSettingThemInTurn) {
    // Sizes on both sides of the point where a map starts keeping an index,
    // with and without repeated keys.
    struct Case {
        std::size_t keys;
        std::vector<std::size_t> repeats;  // positions whose key is that of position 0, 1, ...
    };
    // In {40, {5, 39}} position 5 takes key 0 and position 39 takes key 1, so the map holds 38
    // entries; key 0 keeps its first place and the value 5, and key 1 keeps its place with the
    // value 39.
    const Case cases[] = {{0, {}},    {3, {}},       {3, {2}},  {16, {15}},       {17, {}},
                          {17, {16}}, {40, {5, 39}}, {300, {}}, {300, {299, 150}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.keys << " keys, " << c.repeats.size() << " repeated");
        std::vector<ValueMap::Entry> entries;
        for (std::size_t i = 0; i < c.keys; ++i)
            entries.emplace_back("key " + std::to_string(i), Value(static_cast<int>(i)));
        for (std::size_t r = 0; r < c.repeats.size(); ++r) entries[c.repeats[r]].first = "key " + std::to_string(r);

        ValueMap expected;
        for (const auto& [key, value] : entries) expected.set(key, value);
        // Building the map from the whole vector at once must equal calling set for each entry in
        // turn, including duplicates, where the last value wins in the place where the key first
        // appeared.
        const ValueMap taken(entries);

        EXPECT_EQ(keysOf(taken), keysOf(expected));
        ASSERT_EQ(taken.size(), expected.size());
        for (const auto& [key, value] : expected) {
            ASSERT_NE(taken.find(key), nullptr) << key;
            EXPECT_EQ(*taken.find(key), value) << key;
        }
        // The key numbered c.keys is never generated, so looking it up must miss; with 0 keys this
        // probes an empty map.
        EXPECT_EQ(taken.find("key " + std::to_string(c.keys)), nullptr);
    }
}

TEST(ValueMap, LargeMapsFindEveryKeyThroughGrowthAndErasure) {
    ValueMap map;
    for (int i = 0; i < 1000; ++i) map.set("k" + std::to_string(i), i);
    // Erases every multiple of 3 from 0 to 999, which is 334 keys.
    for (int i = 0; i < 1000; i += 3) EXPECT_TRUE(map.erase("k" + std::to_string(i)));
    map.set("k1", -1);  // replaced in place
    for (int i = 0; i < 1000; ++i) {
        const Value* value = map.find("k" + std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_EQ(value, nullptr) << i;
        } else {
            ASSERT_NE(value, nullptr) << i;
            EXPECT_EQ(value->integerOr(0), i == 1 ? -1 : i);
        }
    }
    // 1000 minus the 334 erased keys leaves 666.
    EXPECT_EQ(map.size(), 666u);
    // k0 was erased, so k1 comes first, and its in-place replacement did not move it; k999 is a
    // multiple of 3, so k998 comes last.
    EXPECT_EQ(keysOf(map).front(), "k1");
    EXPECT_EQ(keysOf(map).back(), "k998");
    const ValueMap copy = map;  // a copy has its own index
    EXPECT_EQ(copy.find("k998")->integerOr(0), 998);
    EXPECT_EQ(copy, map);
}

TEST(Value, DestroyingDeeplyNestedValuesDoesNotExhaustTheStack) {
    // Far deeper than the machine stack could follow one frame per level.
    constexpr int depth = 300000;
    Value lists = ValueArray{Value("innermost")};
    Value maps = ValueMap{{"leaf", Value(1)}};
    for (int i = 0; i < depth; ++i) {
        ValueArray outer;
        outer.push_back(std::move(lists));
        outer.push_back(Value(i));
        lists = Value(std::move(outer));
        ValueMap outerMap;
        outerMap.set("inner", std::move(maps));
        maps = Value(std::move(outerMap));
    }
    ValueArray pair;  // pushed, not listed: a braced list would copy, and copying recurses
    pair.push_back(std::move(lists));
    pair.push_back(std::move(maps));
    Value both(std::move(pair));
    // Assigning a null Value releases both chains, each 300000 levels deep; the test passes if
    // this returns.
    both = Value();
    EXPECT_TRUE(both.isNull());
}

TEST(PropertyList, RoundTripsEveryKindOfValue) {
    const Value original(ValueMap{
        {"text", "读书 \"quoted\" <tag> & more"},
        {"count", 42},
        {"negative", -7},
        {"real", 2.5},
        {"flag", true},
        {"when", Date{1400000000}},  // XML dates keep whole seconds
        {"bytes", Data{0, 1, 2, 255}},
        {"list", ValueArray{Value("a"), Value(1), Value(ValueMap{{"inner", "x"}})}},
    });
    auto xml = PropertyList::serialize(original);
    ASSERT_TRUE(xml);
    auto back = PropertyList::parse(*xml);
    ASSERT_TRUE(back);
    // Equality after parsing covers each kind, including the escaped characters in the text and
    // the map nested inside the list.
    EXPECT_EQ(*back, original);
}

TEST(PropertyList, MalformedInputReadsAsNothing) {
    using namespace std::string_literals;
    for (const std::string& text :
         {""s, "not xml"s, "<plist><dict><key>a</key>"s,
          "<?xml version=\"1.0\"?><plist><array><string>x</array></plist>"s, "<plist><string>a\0b</string></plist>"s}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PropertyList::parse(text));
    }
}

TEST(PropertyList, NestingDeeperThanAThousandIsRefusedWithoutOverflowingTheStack) {
    const auto nested = [](int depth, std::string_view open, std::string_view close) {
        std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < depth; ++i) xml += open;
        for (int i = 0; i < depth; ++i) xml += close;
        return xml + "</plist>";
    };
    // 1001 nested arrays parse and 1002 do not, so the limit lies between them; the 2,000,000-deep
    // inputs, of arrays and of dicts, must be refused without overflowing the stack.
    EXPECT_TRUE(PropertyList::parse(nested(1001, "<array>", "</array>")));
    EXPECT_FALSE(PropertyList::parse(nested(1002, "<array>", "</array>")));
    EXPECT_FALSE(PropertyList::parse(nested(2'000'000, "<array>", "</array>")));
    EXPECT_FALSE(PropertyList::parse(nested(2'000'000, "<dict><key>k</key>", "</dict>")));
    // Empty containers written short do not count.
    std::string flat = "<plist><array>";
    // Self-closing containers add no depth, so 10000 of them inside one array still parse.
    for (int i = 0; i < 5000; ++i) flat += "<array/><dict/>";
    EXPECT_TRUE(PropertyList::parse(flat + "</array></plist>"));
}

TEST(AtomicFile, RacingWritersLeaveOneWholeFile) {
    testsupport::TestHome home;
    const fs::path target = home.root() / "racing.txt";
    // The two contents differ in size and letter, so any mix of the two writers would leave a file
    // equal to neither.
    const std::string a(200000, 'a'), b(300000, 'b');
    std::thread first([&] {
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(writeFileAtomically(target, a));
    });
    std::thread second([&] {
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(writeFileAtomically(target, b));
    });
    first.join();
    second.join();
    const std::string content = slurp(target);
    EXPECT_TRUE(content == a || content == b);
    // No temporary files are left behind.
    int files = 0;
    // A single entry, the target, means that no temporary file used along the way was left behind.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.root())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(Folders, OneRootWhenTolvaneHomeIsSet) {
    testsupport::TestHome home;
    EXPECT_EQ(Folders::documents(), home.root() / "Documents");
    EXPECT_EQ(Folders::library(), home.root() / "Library");
    EXPECT_EQ(Folders::caches(), home.root() / "Library" / "Caches");
    EXPECT_EQ(Folders::temporary(), home.root() / "tmp");
}

TEST(Folders, XdgFoldersWithoutTolvaneHome) {
    testsupport::TestHome home;
    ::unsetenv("TOLVANE_HOME");
    ::setenv("XDG_DATA_HOME", (home.root() / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
    ::setenv("HOME", (home.root() / "home").c_str(), 1);
    // Without TOLVANE_HOME, documents and library sit under XDG_DATA_HOME/tolvane; the relative
    // XDG_CACHE_HOME is ignored, so caches fall back to HOME/.cache/tolvane.
    EXPECT_EQ(Folders::documents(), home.root() / "data" / "tolvane" / "Documents");
    EXPECT_EQ(Folders::library(), home.root() / "data" / "tolvane" / "Library");
    EXPECT_EQ(Folders::caches(), home.root() / "home" / ".cache" / "tolvane");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CACHE_HOME");
}

TEST(Preferences, MissingFileReadsEmptyAndWritesThrough) {
    testsupport::TestHome home;
    Preferences preferences(home.root() / "Library" / "Preferences" / "p.plist");
    EXPECT_FALSE(preferences.object("countPage"));
    // A missing file is not an error: object answers nothing and integer answers 0 for a missing
    // key.
    EXPECT_EQ(preferences.integer("countPage"), 0);
    // set writes to the file at once, creating its missing parent folders, so a new instance reads
    // the value.
    ASSERT_TRUE(preferences.set("countPage", 3));
    // A second instance stands for a second process reading the same file.
    Preferences other(preferences.file());
    EXPECT_EQ(other.integer("countPage"), 3);
}

TEST(Preferences, AWriteKeepsWhatAnotherProcessWroteMeanwhile) {
    testsupport::TestHome home;
    const fs::path file = home.root() / "p.plist";
    Preferences window(file);
    Preferences commandLine(file);
    EXPECT_EQ(window.integer("countPage"), 0);  // the window has read (and cached) the file
    ASSERT_TRUE(commandLine.set("countPage", 12));
    // window read the file before commandLine wrote to it; window's own write must still keep
    // countPage 12 next to pageMark 4.
    ASSERT_TRUE(window.set("pageMark", 4));
    Preferences fresh(file);
    EXPECT_EQ(fresh.integer("countPage"), 12);
    EXPECT_EQ(fresh.integer("pageMark"), 4);
    // After its own write, window also sees the value that the other instance wrote.
    EXPECT_EQ(window.integer("countPage"), 12);
}

TEST(Preferences, AnUnreadableFileReadsEmptyAndIsKeptAside) {
    testsupport::TestHome home;
    const fs::path file = home.root() / "p.plist";
    {
        std::ofstream out(file);
        // The file stops in the middle of an element, so it cannot be parsed.
        out << "<plist><dict><key>countPage</key><integer>9";
    }
    Preferences preferences(file);
    EXPECT_EQ(preferences.integer("countPage"), 0);
    // The write succeeds over the unreadable file, and the old bytes stay in a file whose name
    // starts with p.plist.unreadable-.
    ASSERT_TRUE(preferences.set("pageMark", 1));
    EXPECT_EQ(Preferences(file).integer("pageMark"), 1);
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(home.root()))
        if (entry.path().filename().string().rfind("p.plist.unreadable-", 0) == 0)
            keptAside = slurp(entry.path()).find("countPage") != std::string::npos;
    EXPECT_TRUE(keptAside);
}

TEST(Preferences, ConcurrentProcessesLoseNoKey) {
    testsupport::TestHome home;
    const fs::path file = home.root() / "p.plist";
    std::vector<pid_t> children;
    for (int child = 0; child < 4; ++child) {
        // Separate processes rather than threads, so each child has its own Preferences and only
        // the file is shared.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Preferences mine(file);
            for (int i = 0; i < 25; ++i) mine.set("key" + std::to_string(child) + "_" + std::to_string(i), i);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto root = PropertyList::read(file);
    ASSERT_TRUE(root && root->isMap());
    // 4 children times 25 distinct keys each gives 100; a lost update would leave fewer.
    EXPECT_EQ(root->asMap().size(), 100u);
}

}  // namespace
}  // namespace tolvane::platform
