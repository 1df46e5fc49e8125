/*
 * Runs the built program as a child process in a fresh TestHome for each test and checks its
 * stdout, stderr and exit status. Status 0 means done, 1 a refusal or a store that cannot be
 * opened, and 2 a usage error. The tests cover day listings, records and deletions, goals, week
 * and month grids with the stats they leave, golden outputs, terminal colour, an unreadable store,
 * time zones and clock gaps, and record identifiers. The constructor sets TZ and TOLVANE_LANG with
 * setenv, so the Chinese goldens match on any machine. The store sits at Documents/MOVA.sqlite
 * under the home.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/EnvironmentScope.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ProgramOutcome;
using testsupport::slurp;

// Runs the real program the way a person at a terminal would, in the test's home.
class CommandLine : public ::testing::Test {
protected:
    // The goldens hold the Chinese texts, whatever the locale of the machine running the tests.
    CommandLine() {
        ::setenv("TZ", "Asia/Shanghai", 1);
        ::setenv("TOLVANE_LANG", "zh", 1);
    }

    Outcome run(std::vector<std::string> words) { return testsupport::runProgram(std::move(words), home.root()); }

    // The lines of a day listing, without the heading.
    std::vector<std::string> dayLines(const std::string& date) {
        // The first line is a heading and is dropped, so index i of the result is slot i of the
        // day.
        const Outcome day = run({"day", date});
        EXPECT_EQ(day.status, 0) << day.err;
        std::vector<std::string> lines;
        std::istringstream in(day.out);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    fs::path database() const { return home.root() / "Documents" / "MOVA.sqlite"; }

    // The fixed record the golden outputs were made from.
    void fillGoldenStore() {
        // Running "goals" first creates and seeds the store, and store.sql is then applied through
        // sqlite3_exec. The error text is copied before sqlite3_free, and the database is closed
        // before the status is asserted.
        ASSERT_EQ(run({"goals"}).status, 0);  // the first use seeds the store
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int status =
            sqlite3_exec(db, slurp(fs::path(TOLVANE_GOLDEN_DIR) / "store.sql").c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(status, SQLITE_OK) << message;
    }

    testsupport::TestHome home;
};

// Half hours from 7:00 to 24:00 give 17×2 = 34 slots. rfind(x, 0) == 0 tests whether a line starts
// with x.
TEST_F(CommandLine, AnEmptyDayShows34FreeSlots) {
    const auto lines = dayLines("2026-05-04");
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines.front().rfind("7:00 - 7:30", 0), 0u);
    EXPECT_NE(lines.front().find("暂无状态"), std::string::npos);
    EXPECT_EQ(lines.back().rfind("23:30 - 24:00", 0), 0u);
}

TEST_F(CommandLine, RecordedSlotsShowTheirNameAndCategory) {
    // 9:00 to 10:30 covers three slots (4, 5 and 6), hence "3 new", and slot 7 stays free.
    const Outcome recorded = run({"record", "2026-05-04", "9:00", "10:30", "读书", "高效工作", "--actor", "小王",
                                  "--location", "家", "--description", "第三章"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_NE(recorded.out.find("3 new"), std::string::npos);
    const auto lines = dayLines("2026-05-04");
    for (int slot : {4, 5, 6}) {
        EXPECT_NE(lines[slot].find("读书"), std::string::npos) << lines[slot];
        EXPECT_NE(lines[slot].find("高效工作"), std::string::npos) << lines[slot];
    }
    EXPECT_NE(lines[7].find("暂无状态"), std::string::npos);

    const Outcome json = run({"day", "2026-05-04", "--json"});
    ASSERT_EQ(json.status, 0);
    // The raw string fixes the JSON field order exactly.
    EXPECT_NE(json.out.find(R"("slot":4,"time":"9:00 - 9:30","actor":"小王","category":"高效工作")"), std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find(R"("description":"第三章")"), std::string::npos);
    EXPECT_NE(json.out.find(R"("date":"2026-05-04")"), std::string::npos);
}

TEST_F(CommandLine, NamesThatLookLikeSqlAreStoredAsTyped) {
    // A name with a quote, a semicolon and "--" must come back verbatim, with the JSON escaping
    // its double quote. The second record shows the table still takes writes.
    const std::string name = "\"); DROP TABLE event; -- it's";
    ASSERT_EQ(run({"record", "2026-05-04", "7:00", "7:30", name, "无效工作"}).status, 0);
    ASSERT_EQ(run({"record", "2026-05-04", "7:30", "8:00", "name", "无效工作"}).status, 0);
    const Outcome json = run({"day", "2026-05-04", "--json"});
    EXPECT_NE(json.out.find(R"("name":"\"); DROP TABLE event; -- it's")"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find(R"("name":"name")"), std::string::npos);
}

TEST_F(CommandLine, RefusalsAreTheEditorsWordsWithStatusOne) {
    struct Case {
        std::vector<std::string> words;
        const char* message;
    };
    // A name made only of spaces, a tab and U+3000 counts as empty. Equal times such as
    // 24:00–24:00 are refused as a start that is not before its end.
    const Case cases[] = {
        {{"record", "2026-05-04", "9:00", "10:30", "", "高效工作"}, "请输入事项名称!\n"},
        {{"record", "2026-05-04", "9:00", "10:30", " \t\u3000 ", "高效工作"}, "请输入事项名称!\n"},
        {{"record", "2026-05-04", "9:00", "10:30", "读书", ""}, "请选择类别!\n"},
        {{"record", "2026-05-04", "10:30", "9:00", "读书", "高效工作"}, "开始时间要早于结束时间\n"},
        {{"record", "2026-05-04", "24:00", "24:00", "读书", "高效工作"}, "开始时间要早于结束时间\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(c.words);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
    }
    // An unknown category is refused with status 1, and the message names an existing category.
    // Slot 4 must stay unrecorded afterwards.
    const Outcome unknown = run({"record", "2026-05-04", "9:00", "10:30", "读书", "休息"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("休息放松"), std::string::npos);
    EXPECT_EQ(dayLines("2026-05-04")[4].find("读书"), std::string::npos);
}

TEST_F(CommandLine, UsageErrorsSayOneLineAndWriteNothing) {
    // A start off the half hour, month 13, a missing category, an unknown option, bad dates and an
    // unknown command. Each must fail before the store is opened, so no database file appears.
    const std::vector<std::vector<std::string>> cases = {
        {"record", "2026-05-04", "9:15", "10:30", "读书", "高效工作"},
        {"record", "2026-13-04", "9:00", "10:30", "读书", "高效工作"},
        {"record", "2026-05-04", "9:00", "10:30", "读书"},
        {"record", "2026-05-04", "9:00", "10:30", "读书", "高效工作", "--colour", "red"},
        {"day", "yesterday"},
        {"month", "2026-5"},
        {"goals", "later"},
        {"goal", "add", "2026-06-01"},
        {"frobnicate"},
    };
    for (const auto& words : cases) {
        const Outcome r = run(words);
        EXPECT_EQ(r.status, 2) << words.front();
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_FALSE(fs::exists(database()));
}

TEST_F(CommandLine, WeekAndMonthGridsAndTheStatsTheyLeave) {
    // 9:00 to 12:30 is 7 slots. After the week grid, stats give 7 / (7×34) = 2.94 %. After the
    // month grid they give 7 / (31×34) = 0.66 %.
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "12:30", "写代码", "高效工作"}).status, 0);  // 7 slots
    const Outcome week = run({"week", "2026-05-06"});
    ASSERT_EQ(week.status, 0) << week.err;
    EXPECT_NE(week.out.find("05-04 周一"), std::string::npos) << week.out;
    EXPECT_NE(week.out.find("05-10 周日"), std::string::npos);
    EXPECT_NE(week.out.find("写代码"), std::string::npos);

    const Outcome stats = run({"stats", "--json"});
    EXPECT_NE(stats.out.find(R"({"category":"高效工作","value":"2.94"})"), std::string::npos) << stats.out;

    const Outcome month = run({"month", "2026-05", "--json"});
    ASSERT_EQ(month.status, 0);
    EXPECT_NE(month.out.find(R"("month":"2026-05")"), std::string::npos);
    EXPECT_EQ(run({"stats"}).out.rfind("高效工作", 0), 0u);
    EXPECT_NE(run({"stats"}).out.find("0.66%"), std::string::npos);  // 7 of 31 × 34

    // February 2026 has 28 days, so "29" must not appear.
    EXPECT_EQ(run({"month", "2026-02"}).out.find("29"), std::string::npos);
}

TEST_F(CommandLine, GoalsFromAddToDone) {
    // Goal ids start at 1. Editing changes both the date and the title, and "done" moves the goal
    // out of the open list.
    const Outcome added = run({"goal", "add", "2026-06-01", "Outcome 10 km"});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out, "goal 1 added\n");
    ASSERT_EQ(run({"goal", "add", "2026-07-01", "Read"}).status, 0);
    const Outcome open = run({"goals"});
    EXPECT_NE(open.out.find("2026年06月01日前"), std::string::npos);
    EXPECT_NE(open.out.find("Outcome 10 km"), std::string::npos);

    ASSERT_EQ(run({"goal", "edit", "1", "2026-06-15", "Outcome 12 km"}).status, 0);
    ASSERT_EQ(run({"goal", "done", "1"}).status, 0);
    const Outcome done = run({"goals", "done", "--json"});
    EXPECT_EQ(done.out,
              R"([{"achieveTime":"2026年06月15日前","goalId":"1","goalTitle":"Outcome 12 km","isAchieve":"1"}])"
              "\n");
    EXPECT_EQ(run({"goals", "open"}).out.find("Outcome 12 km"), std::string::npos);

    // An unknown goal id is a refusal (1). A delete with no id is a usage error (2).
    const Outcome missing = run({"goal", "done", "9"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(missing.err.empty());

    // A goal goes for good, achieved or open, and only once.
    const Outcome deleted = run({"goal", "delete", "1"});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(deleted.out, "goal 1 deleted\n");
    EXPECT_EQ(run({"goals", "done", "--json"}).out, "[]\n");
    EXPECT_NE(run({"goals"}).out.find("Read"), std::string::npos);
    const Outcome again = run({"goal", "delete", "1"});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("没有这个目标"), std::string::npos) << again.err;
    EXPECT_EQ(run({"goal", "delete"}).status, 2);
}

// A time of a whole event removes it all, as the day list shows it: the run of
// adjacent slots with its name and category, and nothing beside it.
TEST_F(CommandLine, DeleteOfAnEventTakesTheWholeRunItsTimeLiesIn) {
    ASSERT_EQ(run({"record", "2026-05-04", "8:00", "9:00", "早餐", "休息放松"}).status, 0);
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "10:30", "读书", "高效工作"}).status, 0);
    ASSERT_EQ(run({"record", "2026-05-04", "10:30", "11:00", "读书", "休息放松"}).status, 0);
    // 9:30 lies in the run from 9:00 to 10:30 of the same name and category. The 10:30 slot has
    // the same name but another category, so it is a separate run, and the breakfast before it
    // stays.
    const Outcome removal = run({"delete", "2026-05-04", "9:30", "--event"});
    ASSERT_EQ(removal.status, 0) << removal.err;
    EXPECT_EQ(removal.out, "removed 3 records of 2026-05-04 9:00 - 10:30\n");
    const auto lines = dayLines("2026-05-04");
    for (int slot : {2, 3}) EXPECT_NE(lines[slot].find("早餐"), std::string::npos) << lines[slot];
    for (int slot : {4, 5, 6}) EXPECT_NE(lines[slot].find("暂无状态"), std::string::npos) << lines[slot];
    EXPECT_NE(lines[7].find("读书"), std::string::npos) << lines[7];

    const Outcome json = run({"delete", "2026-05-04", "10:30", "--event", "--json"});
    EXPECT_EQ(json.out, R"({"from":"10:30","removed":1,"to":"11:00"})"
                        "\n");
    // A free slot is not an error: status 0 and a message.
    const Outcome nothing = run({"delete", "2026-05-04", "12:00", "--event"});
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.out, "nothing to remove: 2026-05-04 12:00 - 12:30 holds no record\n");

    // Each is refused with status 2: 24:00 (no slot starts there), a range given with --event,
    // 8:15 (off the half hour), and a single time without --event.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"delete", "2026-05-04", "24:00", "--event"},
          std::vector<std::string>{"delete", "2026-05-04", "8:00", "9:00", "--event"},
          std::vector<std::string>{"delete", "2026-05-04", "8:15", "--event"},
          std::vector<std::string>{"delete", "2026-05-04", "8:00"}}) {
        const Outcome refused = run(words);
        EXPECT_EQ(refused.status, 2) << words[2];
        EXPECT_TRUE(refused.out.empty());
    }
    EXPECT_NE(dayLines("2026-05-04")[2].find("早餐"), std::string::npos);
}

// Every read command's output on a fixed store, byte for byte. The files under
// golden/ are what the program printed when they were made; a change to them is
// a change people and scripts see. TOLVANE_WRITE_GOLDEN=1 rewrites them from the
// program as it is (then read the diff before committing it).
TEST_F(CommandLine, ReadCommandsPrintTheirGoldenOutput) {
    // ASSERT_NO_FATAL_FAILURE is needed because an ASSERT in the helper returns only from the
    // helper.
    ASSERT_NO_FATAL_FAILURE(fillGoldenStore());
    // Any value, even an empty one, turns on rewriting, since only presence is checked.
    const bool rewrite = std::getenv("TOLVANE_WRITE_GOLDEN") != nullptr;
    // In order: each stats reads the figures the command before it left.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"day.txt", {"day", "2026-05-04"}},
        {"day.json", {"day", "2026-05-04", "--json"}},
        {"stats-day.txt", {"stats"}},
        {"day-last-slot.txt", {"day", "2026-05-06"}},
        {"day-empty.json", {"day", "2026-05-05", "--json"}},
        {"week.txt", {"week", "2026-05-06"}},
        {"week.json", {"week", "2026-05-06", "--json"}},
        {"stats-week.json", {"stats", "--json"}},
        {"month.txt", {"month", "2026-05"}},
        {"month.json", {"month", "2026-05", "--json"}},
        {"stats-month.txt", {"stats"}},
        {"goals.txt", {"goals"}},
        {"goals.json", {"goals", "open", "--json"}},
        {"goals-done.txt", {"goals", "done"}},
        {"goals-done.json", {"goals", "done", "--json"}},
        {"help.txt", {"help"}},
    };
    for (const auto& [file, words] : cases) {
        const Outcome r = run(words);
        EXPECT_EQ(r.status, 0) << file << ": " << r.err;
        const fs::path golden = fs::path(TOLVANE_GOLDEN_DIR) / file;
        if (rewrite) {
            // Binary mode writes the output's bytes unchanged.
            std::ofstream(golden, std::ios::binary) << r.out;
            continue;
        }
        EXPECT_EQ(r.out, slurp(golden)) << file;
    }
}

// What a terminal shows with the colour escapes taken out.
std::string withoutEscapes(std::string text) {
    // Erases each run from an ESC up to and including the next 'm', so each escape is expected to
    // end in 'm'.
    for (std::size_t at; (at = text.find('\x1b')) != std::string::npos;) text.erase(at, text.find('m', at) + 1 - at);
    return text;
}

// Black foreground and a 24-bit background taken from the colour's bytes. For example, 0xFEFE56
// gives the background 254;254;86.
std::string paint(std::uint32_t colour) {
    return "\x1b[38;2;0;0;0;48;2;" + std::to_string(colour >> 16) + ";" + std::to_string((colour >> 8) & 0xFF) + ";" +
           std::to_string(colour & 0xFF) + "m";
}

// At a terminal each category shows in its own colour; the columns line up as
// they do without colour, and the words are the same.
TEST_F(CommandLine, ATerminalSeesEachCategoryInItsColour) {
    ASSERT_NO_FATAL_FAILURE(fillGoldenStore());
    // The scope unsets NO_COLOR so that colour is allowed.
    const testsupport::EnvironmentScope colourAllowed{{"NO_COLOR", nullptr}};
    const std::string productive = paint(0xFEFE56), rest = paint(0x91D164), forced = paint(0xFFBF42),
                      fun = paint(0x06B1EB), wasted = paint(0xF1001A);
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> colours;  // each shows at least once
        std::string plain;                 // shown, and not painted
    };
    const Case cases[] = {
        {{"day", "2026-05-04"}, {productive, rest, forced}, "暂无状态"},
        {{"week", "2026-05-06"}, {productive, rest, forced, fun, wasted}, "散步"},  // of a category not among the five
        {{"month", "2026-05"}, {productive, rest, forced, fun, wasted}, "?"},
        {{"report", "2026-05-04", "2026-05-10"}, {productive, rest, forced, fun, wasted}, "其他"},
    };
    for (const Case& c : cases) {
        const Outcome shown = testsupport::runOnTerminal(c.words, home.root() / "terminal");
        ASSERT_EQ(shown.status, 0) << c.words.front() << ": " << shown.err;
        for (const std::string& colour : c.colours)
            EXPECT_NE(shown.out.find(colour), std::string::npos) << c.words.front() << " lacks " << colour.substr(1);
        // An even count of ESC bytes shows that each painted run is followed by a reset.
        EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\x1b') % 2, 0) << "every colour is ended";
        EXPECT_NE(shown.out.find(c.plain), std::string::npos) << c.words.front();
        // The plain word must never follow an escape's 'm' directly, which would mean it was
        // painted.
        EXPECT_EQ(shown.out.find("m" + c.plain), std::string::npos) << c.words.front();
        const Outcome piped = run(c.words);
        // With escapes removed, the terminal output must equal the piped output, so colour adds no
        // bytes that move the columns.
        EXPECT_EQ(withoutEscapes(shown.out), piped.out) << c.words.front();
    }
}

// No colour where nobody asked for it: not in a file or pipe, not with
// NO_COLOR set to any text or with --no-color, never in JSON.
TEST_F(CommandLine, ColourStaysOffWhereItDoesNotBelong) {
    ASSERT_NO_FATAL_FAILURE(fillGoldenStore());
    struct Case {
        const char* what;
        const char* noColor;  // the environment's NO_COLOR, null for unset
        bool terminal;
        std::vector<std::string> words;
        bool painted;
    };
    // An empty NO_COLOR still allows colour, while any non-empty value turns it off, and so do
    // --no-color anywhere in the words and --json.
    const Case cases[] = {
        {"a terminal", nullptr, true, {"month", "2026-05"}, true},
        {"an empty NO_COLOR", "", true, {"month", "2026-05"}, true},
        {"a file", nullptr, false, {"month", "2026-05"}, false},
        {"NO_COLOR", "1", true, {"month", "2026-05"}, false},
        {"NO_COLOR of a word", "yes please", true, {"day", "2026-05-04"}, false},
        {"--no-color", nullptr, true, {"week", "2026-05-06", "--no-color"}, false},
        {"--no-color first", nullptr, true, {"report", "--no-color", "2026-05-04", "2026-05-10"}, false},
        {"--json", nullptr, true, {"day", "2026-05-04", "--json"}, false},
        {"report --json", nullptr, true, {"report", "2026-05-04", "2026-05-10", "--json"}, false},
    };
    for (const Case& c : cases) {
        const testsupport::EnvironmentScope environment{{"NO_COLOR", c.noColor}};
        const Outcome r = c.terminal ? testsupport::runOnTerminal(c.words, home.root() / "terminal") : run(c.words);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        ASSERT_FALSE(r.out.empty()) << c.what;
        EXPECT_EQ(r.out.find('\x1b') != std::string::npos, c.painted) << c.what;
    }
    // Without colour a terminal shows what a file holds, byte for byte.
    const testsupport::EnvironmentScope environment{{"NO_COLOR", "1"}};
    // With colour off, a terminal gets exactly the golden week output.
    EXPECT_EQ(testsupport::runOnTerminal({"week", "2026-05-06"}, home.root() / "terminal").out,
              slurp(fs::path(TOLVANE_GOLDEN_DIR) / "week.txt"));
}

TEST_F(CommandLine, AnUnreadableStoreIsReportedAndLeftAlone) {
    fs::create_directories(database().parent_path());
    // 10000 '#' bytes are not a database. Every command must fail with status 1 and leave the file
    // byte for byte as it was.
    const std::string garbage(10000, '#');
    std::ofstream(database()) << garbage;
    for (const std::vector<std::string>& words : {std::vector<std::string>{"day", "2026-05-04"},
                                                  {"record", "2026-05-04", "9:00", "10:30", "读书", "高效工作"},
                                                  {"goals"},
                                                  {"goal", "add", "2026-06-01", "x"}}) {
        const Outcome r = run(words);
        EXPECT_EQ(r.status, 1) << words.front();
        EXPECT_NE(r.err.find("store could not be opened"), std::string::npos) << r.err;
    }
    EXPECT_EQ(slurp(database()), garbage);
}


// The days the record reaches, as a person reaches them: a removal by day and
// time takes that day's records only, before 1970, across a change in the
// count of the seconds' digits and in any year.
TEST_F(CommandLine, DeleteTakesItsDayAndNoOther) {
    struct Case {
        const char* zone;
        const char* other;  // a record that must stay
        const char* day;    // the day recorded whole, then removed
        const char* from;
        const char* to;
        const char* removed;
    };
    // Chicago's 1969-12-31 18:00 is 1970-01-01 00:00 UTC, and its 2001-09-08 20:00–21:00 spans the
    // moment Unix time reaches 1,000,000,000. Shanghai's 1970-01-01 7:00 is still 1969 in UTC.
    // 7:00 to 24:00 is 34 slots.
    const Case cases[] = {
        {"UTC", "1975-08-20", "2026-05-04", "7:00", "24:00", "removed 34 records"},
        {"UTC", "2026-05-04", "1969-07-20", "7:00", "24:00", "removed 34 records"},
        {"America/Chicago", "1969-12-31", "2001-09-08", "20:00", "21:00", "removed 2 records"},
        {"Asia/Shanghai", "2001-09-09", "1970-01-01", "7:00", "24:00", "removed 34 records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day);
        // A fresh home and zone for each case, so the records of one case cannot reach another.
        testsupport::TestHome fresh;
        testsupport::EnvironmentScope zone({{"TZ", c.zone}});
        const auto in = [&](std::vector<std::string> words) {
            return testsupport::runProgram(std::move(words), fresh.root());
        };
        ASSERT_EQ(in({"record", c.other, "18:00", "18:30", "OLD", "高效工作"}).status, 0);
        ASSERT_EQ(in({"record", c.day, "7:00", "24:00", "NEW", "休息放松"}).status, 0);
        const Outcome removal = in({"delete", c.day, c.from, c.to});
        EXPECT_EQ(removal.status, 0) << removal.err;
        EXPECT_NE(removal.out.find(c.removed), std::string::npos) << removal.out;
        const Outcome other = in({"day", c.other});
        EXPECT_NE(other.out.find("OLD"), std::string::npos) << other.out;
        const Outcome exported = in({"export"});
        EXPECT_NE(exported.out.find("\"name\":\"OLD\""), std::string::npos);
    }
}

// Pacific/Easter jumps from 22:00 to 23:00 on 2026-09-05. The day list, the
// report and the export agree on what the day holds, and the export imports again.
TEST_F(CommandLine, ADayWhoseClocksSkipReadsTheSameEverywhere) {
    testsupport::EnvironmentScope zone({{"TZ", "Pacific/Easter"}});
    // 21:00 to 24:00 is slots 28 to 33. Slots 30 and 31 (22:00 and 22:30) fall in the skipped
    // hour, so only 4 show "x". The report then has 4×0.5 = 2.0 h recorded out of 17 − 1 = 16 h.
    ASSERT_EQ(run({"record", "2026-09-05", "21:00", "24:00", "x", "高效工作"}).status, 0);
    const auto lines = dayLines("2026-09-05");
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_NE(lines[30].find("(时钟跳过)"), std::string::npos) << lines[30];
    EXPECT_NE(lines[31].find("(时钟跳过)"), std::string::npos) << lines[31];
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" x ") != l.npos; }),
              4);
    const Outcome report = run({"report", "2026-09-05"});
    EXPECT_NE(report.out.find("已记录      2.0 h"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("合计        16.0 h"), std::string::npos) << report.out;
    const Outcome exported = run({"export"});
    ASSERT_EQ(exported.status, 0);
    const fs::path file = home.root() / "easter.json";
    std::ofstream(file) << exported.out;
    testsupport::TestHome other;
    const Outcome imported = testsupport::runProgram({"import", file.string()}, other.root());
    EXPECT_EQ(imported.status, 0) << imported.err;
    // Importing into another home adds the 4 records, and its export must be byte-identical.
    EXPECT_NE(imported.out.find("4 added"), std::string::npos) << imported.out;
    EXPECT_EQ(testsupport::runProgram({"export"}, other.root()).out, exported.out);
}

// The identifiers of removed records stay given when the preferences file is
// set aside (damaged here) and the counter starts again from nothing.
TEST_F(CommandLine, IdentifiersOfRemovedRecordsNeverComeBack) {
    // The ten slots take ids 1 to 10, as the expected 11 and 12 imply, and the delete removes 9:30
    // to 12:00, ids 6 to 10. After the preferences are damaged, the new slots must still get 11
    // and 12, not 6 and 7 again.
    ASSERT_EQ(run({"record", "2026-05-04", "7:00", "12:00", "morning", "高效工作"}).status, 0);
    ASSERT_EQ(run({"delete", "2026-05-04", "9:30", "12:00"}).status, 0);
    std::ofstream(home.root() / "Library" / "Preferences" / "tolvane.plist", std::ios::trunc) << "<plist>damaged";
    ASSERT_EQ(run({"record", "2026-05-04", "9:30", "10:30", "again", "高效工作"}).status, 0);
    const Outcome day = run({"day", "2026-05-04", "--json"});
    EXPECT_NE(day.out.find("\"eventId\":\"11\""), std::string::npos) << day.out;
    EXPECT_NE(day.out.find("\"eventId\":\"12\""), std::string::npos) << day.out;
    for (const char* reused : {"\"eventId\":\"6\"", "\"eventId\":\"7\""})
        EXPECT_EQ(day.out.find(reused), std::string::npos) << reused;
}

}  // namespace
}  // namespace tolvane::cli
