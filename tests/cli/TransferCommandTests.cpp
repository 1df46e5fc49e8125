#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/ProgramRun.h"
#include "support/TestHome.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;

using Outcome = testsupport::ProgramOutcome;
using testsupport::ProgramRun;
using testsupport::slurp;

// export, import, delete and report run as the real program, each in the home it is given.
class Transfer : public ::testing::Test {
protected:
    Transfer() { ::setenv("TZ", "Asia/Shanghai", 1); }

    Outcome run(std::vector<std::string> words, const fs::path& input = "/dev/null") {
        return runIn(home.root(), std::move(words), input);
    }
    // The program in another home (a second store), as a person would point TOLVANE_HOME at it.
    Outcome runIn(const fs::path& root, std::vector<std::string> words, const fs::path& input = "/dev/null") {
        ::setenv("TOLVANE_HOME", root.c_str(), 1);
        return testsupport::runProgram(std::move(words), root, input);
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path file = home.root() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // The number of rows of table event in a home's store.
    static int eventCount(const fs::path& root) {
        sqlite3* db = nullptr;
        int count = -1;
        const std::string path = (root / "Documents" / "MOVA.sqlite").string();
        // Read-write: after a killed writer a read-only connection cannot roll back
        // its journal, and would answer that the store is busy.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM event", -1, &query, nullptr) == SQLITE_OK &&
                sqlite3_step(query) == SQLITE_ROW)
                count = sqlite3_column_int(query, 0);
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return count;
    }

    // An export without its identifiers, which a fresh store numbers anew.
    static std::string withoutIds(std::string json) {
        for (std::size_t at = 0; (at = json.find("\"eventId\":\"", at)) != std::string::npos;) {
            const std::size_t end = json.find('"', at + 11);
            json.erase(at + 11, end - at - 11);
            at += 11;
        }
        return json;
    }

    // A shell command line (a pipeline, say) run in this home, with the
    // program's path in $TOLVANE; also the largest resident memory, in kB,
    // of the processes it ran.
    struct Measured {
        Outcome outcome;
        long peakKilobytes = 0;
    };
    Measured shell(const std::string& command) {
        ::setenv("TOLVANE_HOME", home.root().c_str(), 1);
        ::setenv("TOLVANE", TOLVANE_EXECUTABLE, 1);
        const fs::path out = home.root() / "shell.out", err = home.root() / "shell.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::string shellPath = "/bin/sh", option = "-c", line = command;
        char* argv[] = {shellPath.data(), option.data(), line.data(), nullptr};
        Measured measured;
        pid_t pid = 0;
        int status = 0;
        rusage usage{};
        // The shell's usage takes in the largest of the processes it waited for.
        if (posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ) == 0 && ::wait4(pid, &status, 0, &usage) == pid)
            measured.outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        posix_spawn_file_actions_destroy(&actions);
        measured.outcome.out = slurp(out);
        measured.outcome.err = slurp(err);
        measured.peakKilobytes = usage.ru_maxrss;
        return measured;
    }

    testsupport::TestHome home;
};

// Memory is measured only where the program is built as it ships: the
// sanitizers' shadow memory would be measured too.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#else
constexpr bool kMemoryMeasured = true;
#endif
constexpr long kMostKilobytes = 100 * 1024;

TEST_F(Transfer, ExportImportExportInAFreshStoreGivesTheSameRecords) {
    const std::vector<std::pair<std::string, std::string>> records = {
        {"say \"hi\", then \\ leave", "'); DELETE FROM event; --"},
        {"line one\nline two", "🎉🧘‍♀️ 表情"},
        {"读书", ",,,\"\"\"\r\n"},
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string from = std::to_string(9 + i) + ":00", to = std::to_string(9 + i) + ":30";
        ASSERT_EQ(run({"record", "2026-05-04", from, to, records[i].first, "高效工作", "--description",
                       records[i].second, "--actor", records[i].second, "--location", records[i].first})
                      .status,
                  0);
    }
    for (const std::string format : {"json", "csv"}) {
        const Outcome first = run({"export", "--format", format});
        ASSERT_EQ(first.status, 0) << first.err;
        const fs::path file = write("export." + format, first.out);
        testsupport::TestHome fresh;
        const Outcome imported = runIn(fresh.root(), {"import", file.string()});
        EXPECT_EQ(imported.status, 0) << imported.err;
        EXPECT_EQ(imported.out,
                  "imported: 3 added, 0 updated, 0 skipped (0 already recorded, 0 outside the day's slots)\n");
        const Outcome again = runIn(fresh.root(), {"export", "--format", format});
        if (format == "json")
            EXPECT_EQ(withoutIds(again.out), withoutIds(first.out));
        else
            EXPECT_EQ(again.out.size(), first.out.size());
        // Standard input takes the same file; the slots are recorded now and are left alone.
        const Outcome twice = runIn(fresh.root(), {"import", "-", "--json"}, file);
        EXPECT_EQ(twice.status, 0) << twice.err;
        EXPECT_EQ(twice.out,
                  "{\"added\":0,\"updated\":0,\"skipped\":3,\"alreadyRecorded\":3,\"outsideSlots\":0,"
                  "\"keptAtOwnTimes\":0}\n");
        ::setenv("TOLVANE_HOME", home.root().c_str(), 1);
    }
    const Outcome ranged = run({"export", "--from", "2026-05-05", "--to", "2026-05-06"});
    EXPECT_EQ(ranged.out, "[]\n");
}

TEST_F(Transfer, OneBadRowRefusesTheWholeFileWithExitOne) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "12:00", "读书", "高效工作"}).status, 0);
    const Outcome exported = run({"export", "--format", "csv"});
    std::string csv = exported.out;
    csv += "99,2026-05-05T09:00:00+08:00,2026-05-05T09:30:00+08:00,x,读书,,,,\r\n";
    ASSERT_EQ(run({"delete", "2026-05-04", "7:00", "24:00"}).status, 0);
    const Outcome refused = run({"import", write("bad.csv", csv).string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("line 8: 没有「x」这个类别"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("nothing was imported"), std::string::npos) << refused.err;
    EXPECT_EQ(eventCount(home.root()), 0);

    for (const std::vector<std::string>& words : {std::vector<std::string>{"import"},
                                                  {"import", "a", "b"},
                                                  {"export", "--format", "xml"},
                                                  {"export", "--from", "2026-13-01"},
                                                  {"delete", "2026-05-04", "9:00"},
                                                  {"delete", "2026-05-04", "9:10", "10:00"},
                                                  {"report", "2026-05-04", "2026-05-01"},
                                                  {"report", "--by", "place"},
                                                  {"import", "x", "--category", "玩", "--timewarrior"}})
        EXPECT_EQ(run(words).status, 2) << words.front();
    EXPECT_EQ(run({"import", (home.root() / "missing.json").string()}).status, 1);
}

TEST_F(Transfer, DeleteSaysHowManyAndLeavesTheRestAlone) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "11:00", "读书", "高效工作"}).status, 0);
    Outcome r = run({"delete", "2026-05-04", "9:30", "10:30"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "removed 2 records of 2026-05-04 9:30 - 10:30\n");
    r = run({"delete", "2026-05-04", "9:30", "10:30"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "nothing to remove: 2026-05-04 9:30 - 10:30 holds no record\n");
    EXPECT_EQ(eventCount(home.root()), 2);
    EXPECT_EQ(run({"delete", "2026-05-04", "10:30", "9:30"}).status, 1);
}

TEST_F(Transfer, ReportGivesHoursPerCategoryAndName) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "11:00", "读书", "高效工作"}).status, 0);
    ASSERT_EQ(run({"record", "2026-05-05", "20:00", "21:00", "电影", "尽情娱乐"}).status, 0);
    Outcome r = run({"report", "2026-05-04", "2026-05-05", "--by", "name"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2026-05-04 - 2026-05-05 (2 days)\n"
              "高效工作    2.0 h\n"
              "尽情娱乐    1.0 h\n"
              "休息放松    0.0 h\n"
              "强迫工作    0.0 h\n"
              "无效工作    0.0 h\n"
              "已记录      3.0 h\n"
              "暂无状态    31.0 h\n"
              "合计        34.0 h\n"
              "\n"
              "读书                    2.0 h\n"
              "电影                    1.0 h\n");
    r = run({"report", "2026-05-05", "--json"});
    EXPECT_EQ(r.out,
              "{\"from\":\"2026-05-05\",\"to\":\"2026-05-05\",\"days\":1,\"categories\":[{\"category\":\"高效工作\","
              "\"hours\":0},{\"category\":\"尽情娱乐\",\"hours\":1},{\"category\":\"休息放松\",\"hours\":0},"
              "{\"category\":\"强迫工作\",\"hours\":0},{\"category\":\"无效工作\",\"hours\":0}],\"recorded\":1,"
              "\"free\":16,\"total\":17}\n");
    EXPECT_EQ(run({"report"}).status, 0);
}

TEST_F(Transfer, TimewarriorExportComesInWithItsTagsAndAnnotation) {
    const fs::path file = write("timew.json",
                                "[{\"id\":1,\"start\":\"20260504T010000Z\",\"end\":\"20260504T020000Z\","
                                "\"tags\":[\"写作\",\"tolvane\"],\"annotation\":\"issue 16\"}]");
    Outcome r = run({"import", "--timewarrior", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("item 0: no tag names a category"), std::string::npos) << r.err;
    r = run({"import", "--timewarrior", file.string(), "--category", "高效工作"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "imported: 2 added, 0 updated, 0 skipped (0 already recorded, 0 outside the day's slots)\n");
    r = run({"day", "2026-05-04"});
    EXPECT_NE(r.out.find("写作, tolvane"), std::string::npos) << r.out;
}

// Texts that another program (or an old store) left as bytes that are not
// UTF-8 leave as U+FFFD, with a word about it, so that the file imports again.
TEST_F(Transfer, ExportRepairsTextThatIsNotUtf8SoThatTheFileImportsAgain) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"}).status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((home.root() / "Documents" / "MOVA.sqlite").c_str(), &db), SQLITE_OK);
    // GBK bytes in a name, a stray byte in a description.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE event SET name = CAST(X'B6C1CAE9' AS TEXT) WHERE start = (SELECT min(start) FROM "
                           "event); UPDATE event SET description = 'a' || CAST(X'FF' AS TEXT) || 'b'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string replacement = "\xEF\xBF\xBD";
    for (const std::string format : {"json", "csv"}) {
        SCOPED_TRACE(format);
        const Outcome exported = run({"export", "--format", format});
        ASSERT_EQ(exported.status, 0) << exported.err;
        EXPECT_EQ(exported.err, "tolvane: 3 texts were not UTF-8 and were written with U+FFFD in their place\n");
        EXPECT_NE(exported.out.find(replacement + replacement + replacement + replacement), std::string::npos);
        EXPECT_NE(exported.out.find("a" + replacement + "b"), std::string::npos);
        const fs::path file = write("repaired." + format, exported.out);
        testsupport::TestHome fresh;
        const Outcome imported = runIn(fresh.root(), {"import", file.string()});
        EXPECT_EQ(imported.status, 0) << imported.err;
        // Read back, the repaired texts are text like any other: nothing more to repair.
        const Outcome again = runIn(fresh.root(), {"export", "--format", format});
        EXPECT_EQ(again.status, 0);
        EXPECT_EQ(again.err, "");
        if (format == "json") EXPECT_EQ(withoutIds(again.out), withoutIds(exported.out));
        ::setenv("TOLVANE_HOME", home.root().c_str(), 1);
    }
}

// A file that cannot be read, whatever kind of file it is, is a message and
// exit status 1, and nothing is imported.
TEST_F(Transfer, AFileThatCannotBeReadIsAMessageNeverAnAbort) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"}).status, 0);
    struct Case {
        fs::path file;
        std::string reason;
    };
    std::vector<Case> cases = {
        {home.root(), "Is a directory"},
        {"/proc/self/mem", "Input/output error"},  // a file whose reads fail
        {home.root() / "missing.json", "No such file or directory"},
    };
    const fs::path locked = write("locked.json", "[]");
    fs::permissions(locked, fs::perms::none);
    if (::geteuid() != 0) cases.push_back({locked, "Permission denied"});  // root reads it anyway
    for (const Case& c : cases) {
        for (const bool timewarrior : {false, true}) {
            SCOPED_TRACE(c.file.string() + (timewarrior ? " (Timewarrior)" : ""));
            std::vector<std::string> words = {"import", c.file.string()};
            if (timewarrior) words = {"import", "--timewarrior", c.file.string(), "--category", "高效工作"};
            const Outcome r = run(words);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "tolvane: " + c.file.string() + " could not be read (" + c.reason + ")\n");
            EXPECT_EQ(r.out, "");
        }
    }
    EXPECT_EQ(eventCount(home.root()), 2);
}

// What a file holds reaches the terminal only escaped: an error that repeats
// a time, a category or a tag cannot set the title or clear the screen.
TEST_F(Transfer, ImportErrorsShowTheFilesControlCharactersEscaped) {
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\xC2\x9B" "2J\x7F";
    // The same text as a JSON file spells it.
    const std::string inJson = "\\u001b]0;owned\\u0007\\u001b[2J\\u009b2J\\u007f";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J\\xc2\\x9b2J\\x7f";
    const std::string time = "2026-05-04T09:00:00+08:00", end = "2026-05-04T09:30:00+08:00";
    const struct {
        std::string name, bytes;
        bool timewarrior;
    } cases[] = {
        {"start", "[{\"start\":\"" + inJson + "\",\"end\":\"" + end + "\",\"category\":\"高效工作\",\"name\":\"x\"}]",
         false},
        {"category", "[{\"start\":\"" + time + "\",\"end\":\"" + end + "\",\"category\":\"" + inJson +
                         "\",\"name\":\"x\"}]",
         false},
        {"csv", "start,end,category,name\r\n" + hostile + "," + end + ",高效工作,x\r\n", false},
        {"timewarrior start", "[{\"start\":\"" + inJson + "\",\"end\":\"20260504T020000Z\"}]", true},
        {"timewarrior end", "[{\"start\":\"20260504T010000Z\",\"end\":\"" + inJson + "\"}]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = write("hostile", c.bytes);
        std::vector<std::string> words = {"import", file.string()};
        if (c.timewarrior) words = {"import", "--timewarrior", file.string(), "--category", "高效工作"};
        const Outcome r = run(words);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
        for (const std::string raw : {"\x1b", "\x07", "\x7f", "\xc2\x9b"})
            EXPECT_EQ(r.err.find(raw), std::string::npos) << r.err;
    }
}

// --json escapes every control character, DEL and the C1 controls included,
// and so does the export, which a person may send to a terminal as well.
TEST_F(Transfer, JsonOutputCarriesNoControlCharacterRaw) {
    const std::string name = "a\x7F b\xC2\x9B" "2J c\xC2\x9D" "0;t\x07 d\xC2\x85 e\xC2\xA0";
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "9:30", name, "高效工作"}).status, 0);
    const std::string escaped = "a\\u007f b\\u009b2J c\\u009d0;t\\u0007 d\\u0085 e\xC2\xA0";
    for (const std::vector<std::string>& words : {std::vector<std::string>{"day", "2026-05-04", "--json"},
                                                  {"week", "2026-05-04", "--json"},
                                                  {"report", "2026-05-04", "--by", "name", "--json"},
                                                  {"export"}}) {
        SCOPED_TRACE(words.front());
        const Outcome r = run(words);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(escaped), std::string::npos) << r.out;
        for (const std::string raw : {"\x7f", "\xc2\x9b", "\xc2\x9d", "\xc2\x85", "\x07"})
            EXPECT_EQ(r.out.find(raw), std::string::npos);
    }
    // What was escaped reads back as it was typed.
    const fs::path file = write("escaped.json", run({"export"}).out);
    testsupport::TestHome fresh;
    ASSERT_EQ(runIn(fresh.root(), {"import", file.string()}).status, 0);
    EXPECT_NE(runIn(fresh.root(), {"day", "2026-05-04", "--json"}).out.find(escaped), std::string::npos);
}

// A command whose change is saved but whose report cannot be written says so
// once and ends with 1; a command that only reads says that its output failed.
TEST_F(Transfer, AReportThatCannotBeWrittenIsSaidOnce) {
    const fs::path file = write("one.json",
                                "[{\"start\":\"2026-05-05T09:00:00+08:00\",\"end\":\"2026-05-05T09:30:00+08:00\","
                                "\"category\":\"高效工作\",\"name\":\"读书\"}]");
    const std::string saved =
        "tolvane: the change was saved, but its report could not be written (No space left on device)\n";
    const std::string unwritten = "tolvane: the output could not be written (No space left on device)\n";
    const struct {
        std::vector<std::string> words;
        std::string err;
        int events;  // in the store afterwards
    } cases[] = {
        {{"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"}, saved, 2},
        {{"record", "2026-05-04", "10:00", "10:30", "读书", "高效工作", "--json"}, saved, 3},
        {{"import", file.string()}, saved, 4},
        {{"delete", "2026-05-04", "9:00", "9:30"}, saved, 3},
        {{"delete", "2026-05-04", "9:30", "10:00", "--json"}, saved, 2},
        {{"goal", "add", "2026-06-01", "Run"}, saved, 2},
        {{"day", "2026-05-04"}, unwritten, 2},
        {{"export"}, unwritten, 2},
        {{"report", "2026-05-04", "--json"}, unwritten, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.front());
        const Outcome r = testsupport::runProgram(c.words, home.root(), "/dev/null", "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(eventCount(home.root()), c.events);
    }
}

// A child killed at any moment of an import leaves the store as it was, or with the whole file in it.
TEST_F(Transfer, AnImportKilledPartWayLeavesTheStoreWhole) {
    std::string json = "[";
    int records = 0;
    for (int day = 1; day <= 28; ++day)
        for (int slot = 0; slot < 34; ++slot, ++records) {
            char line[400];
            const int hour = 7 + slot / 2, minute = slot % 2 ? 30 : 0;
            const int endHour = 7 + (slot + 1) / 2, endMinute = (slot + 1) % 2 ? 30 : 0;
            std::snprintf(
                line, sizeof line,
                "%s{\"start\":\"2026-02-%02dT%02d:%02d:00+08:00\",\"end\":\"2026-02-%02dT%02d:%02d:00+08:00\","
                "\"category\":\"高效工作\",\"name\":\"n%d\"}",
                records ? ",\n" : "\n", day, hour, minute, endHour == 24 ? day : day, endHour == 24 ? 23 : endHour,
                endHour == 24 ? 59 : endMinute, records);
            json += line;
        }
    json += "\n]\n";
    const fs::path file = write("big.json", json);
    ASSERT_EQ(run({"record", "2026-01-05", "9:00", "10:00", "before", "高效工作"}).status, 0);
    const int before = eventCount(home.root());
    std::mt19937 random(16);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ::setenv("TOLVANE_HOME", home.root().c_str(), 1);
        ProgramRun child({"import", file.string()}, home.root());
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
        ::kill(child.pid(), SIGKILL);
        child.finish();
        const int now = eventCount(home.root());
        EXPECT_TRUE(now == before || now == before + records) << now;
        if (now != before) {
            ASSERT_EQ(run({"delete", "2026-02-01", "7:00", "24:00"}).status, 0);
            for (int day = 1; day <= 28; ++day) {
                char date[16];
                std::snprintf(date, sizeof date, "2026-02-%02d", day);
                run({"delete", date, "7:00", "24:00"});
            }
            ASSERT_EQ(eventCount(home.root()), before);
        }
    }
}

// Whatever the source (a device that never ends, a pipe, a file of any
// size), an import reads it as a stream: no more than 1 GiB is read, memory
// holds about one record, and what cannot be imported is said at once, with
// exit status 1 and nothing written.
TEST_F(Transfer, AnySourceIsReadAsAStreamInBoundedMemory) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"}).status, 0);
    const struct {
        std::string command, err;
    } cases[] = {
        {"exec \"$TOLVANE\" import /dev/zero", "tolvane: /dev/zero: line 1: a text holds a NUL character\n"},
        {"head -c 1500000000 /dev/zero | \"$TOLVANE\" import /dev/stdin",
         "tolvane: /dev/stdin: line 1: a text holds a NUL character\n"},
        // A list that never closes, a field that never ends.
        {"(printf '['; yes '') | \"$TOLVANE\" import /dev/stdin",
         "tolvane: /dev/stdin is larger than 1 GiB; nothing was imported\n"},
        {"(printf '['; yes '') | \"$TOLVANE\" import --timewarrior - --category 高效工作",
         "tolvane: - is larger than 1 GiB; nothing was imported\n"},
        {"(printf 'start,end,category,name\\r\\n\"'; yes '') | \"$TOLVANE\" import -",
         "tolvane: -: line 2: the record is larger than 4 MiB\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const Measured measured = shell(c.command);
        EXPECT_EQ(measured.outcome.status, 1);
        EXPECT_EQ(measured.outcome.err.substr(0, c.err.size()), c.err);
        if (kMemoryMeasured) EXPECT_LT(measured.peakKilobytes, kMostKilobytes);
    }
    EXPECT_EQ(eventCount(home.root()), 2);
}

TEST_F(Transfer, AnImportOfALargeFileHoldsOneRecordAtATime) {
    // 64 MB of records, each with a description of 4 kB.
    const fs::path file = home.root() / "large.json";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(out);
        const std::string description(4000, 'd');
        std::fputs("[", out);
        int records = 0;
        for (int day = 0; std::ftell(out) < (64 << 20); ++day) {
            char date[16];
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2000 + day / 336, 1 + day / 28 % 12, 1 + day % 28);
            for (int slot = 0; slot < 32; ++slot, ++records)
                std::fprintf(out,
                             "%s{\"start\":\"%sT%02d:%02d:00+08:00\",\"end\":\"%sT%02d:%02d:00+08:00\","
                             "\"category\":\"高效工作\",\"name\":\"n%d\",\"description\":\"%s\"}",
                             records ? ",\n" : "\n", date, 7 + slot / 2, slot % 2 * 30, date, 7 + (slot + 1) / 2,
                             (slot + 1) % 2 * 30, records, description.c_str());
        }
        std::fputs("\n]\n", out);
        ASSERT_EQ(std::fclose(out), 0);
    }
    const Measured measured = shell("exec \"$TOLVANE\" import --json " + file.string());
    ASSERT_EQ(measured.outcome.status, 0) << measured.outcome.err;
    const std::string added = measured.outcome.out.substr(0, measured.outcome.out.find(','));
    EXPECT_EQ(added, "{\"added\":" + std::to_string(eventCount(home.root())));
    EXPECT_GT(eventCount(home.root()), 15000);
    if (kMemoryMeasured) EXPECT_LT(measured.peakKilobytes, 48 * 1024) << "a 64 MB file";
}

// Texts as another program leaves them in the store: bound as they are,
// bytes that are not UTF-8 included, through SQLite's own interface.
void storeRawText(const fs::path& root, const char* column, int slotOfDay, const std::string& bytes) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root / "Documents" / "MOVA.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const std::string sql = std::string("UPDATE event SET ") + column +
                            " = ?1 WHERE eventId = (SELECT eventId FROM event ORDER BY CAST(start AS INTEGER) "
                            "LIMIT 1 OFFSET ?2)";
    sqlite3_stmt* update = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &update, nullptr), SQLITE_OK);
    sqlite3_bind_text(update, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(update, 2, slotOfDay);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

// Export, import into an empty store, export again: the same bytes, in both
// formats, over every kind of text a store may hold. What was not UTF-8
// leaves repaired, once; the repaired file then goes round unchanged.
TEST_F(Transfer, EveryOddTextGoesRoundByteForByte) {
    std::string controls;
    for (char c = 1; c < 0x20; ++c) controls += c;
    controls += "\x7F";
    for (unsigned c = 0x80; c < 0xA0; ++c) controls += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    std::string longName;
    while (longName.size() < 10000) longName += "名字很长";
    const std::vector<std::string> texts = {
        controls,
        "say \"hi\", 'twice' \"\"\" \\ \\\" , ;",
        "line\r\nbreaks\rand\nmore\r\n",
        "\xEF\xBB\xBF" "begins with a byte order mark",
        "\xE2\x80\xAE" "txet desrever\xE2\x80\xAC مرحبا שלום",
        "👩‍👩‍👧‍👦 🏳️‍🌈 🎉 e\xCC\x81",
        longName,
        "\",\"\r\n\"",
        " leading and trailing blanks ",
        "'); DROP TABLE event; --",
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // In time order, so that the store numbers them as an import into an empty store does.
        const std::string from = std::to_string(9 + i) + ":00", to = std::to_string(9 + i) + ":30";
        const std::string& other = texts[(i + 1) % texts.size()];
        ASSERT_EQ(run({"record", "2026-05-04", from, to, texts[i], "休息放松", "--description", other, "--actor",
                       texts[(i + 2) % texts.size()], "--location", texts[(i + 3) % texts.size()]})
                      .status,
                  0)
            << i;
    }
    // What another program left: GBK, a stray byte, an overlong form, a surrogate, a text cut short.
    storeRawText(home.root(), "name", 1, "\xB6\xC1\xCA\xE9");
    storeRawText(home.root(), "description", 2, "a\xFF" "b \xC0\xAF \xED\xA0\x80 \xE8\xAF");
    storeRawText(home.root(), "location", 3, "\x80");
    // And a NUL character, which an import refuses in any text.
    storeRawText(home.root(), "actor", 4, std::string("nul\0inside", 10));
    for (const std::string format : {"json", "csv"}) {
        SCOPED_TRACE(format);
        const Outcome first = run({"export", "--format", format});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.err, "tolvane: 4 texts were not UTF-8 and were written with U+FFFD in their place\n");
        std::string file = first.out;
        for (int round = 1; round <= 2; ++round) {
            const fs::path path = write("round" + std::to_string(round) + "." + format, file);
            testsupport::TestHome fresh;
            const Outcome imported = runIn(fresh.root(), {"import", path.string()});
            ASSERT_EQ(imported.status, 0) << imported.err;
            EXPECT_EQ(imported.out, "imported: " + std::to_string(texts.size()) +
                                        " added, 0 updated, 0 skipped (0 already recorded, 0 outside the day's slots)\n");
            const Outcome again = runIn(fresh.root(), {"export", "--format", format});
            EXPECT_EQ(again.err, "");
            EXPECT_TRUE(again.out == first.out) << "round " << round << ", first difference at byte "
                                                << std::mismatch(first.out.begin(), first.out.end(), again.out.begin(),
                                                                 again.out.end())
                                                           .first -
                                                       first.out.begin();
            file = again.out;
        }
        ::setenv("TOLVANE_HOME", home.root().c_str(), 1);
    }
}

// How often a text shows in a listing.
std::size_t timesShown(const std::string& listing, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = listing.find(text, at)) != std::string::npos; at += text.size()) ++count;
    return count;
}

// A record of eight hours fills its sixteen slots, as `record` does, and the
// export of them goes round unchanged; one of ten years is refused by its place.
TEST_F(Transfer, ARecordOfHoursFillsItsSlotsAndOneOfYearsIsRefused) {
    const fs::path hours = write("hours.json",
                                 "[{\"start\":\"2026-05-04T09:00:00+08:00\",\"end\":\"2026-05-04T17:00:00+08:00\","
                                 "\"category\":\"高效工作\",\"name\":\"读书\"}]");
    const Outcome imported = run({"import", hours.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, "imported: 16 added, 0 updated, 0 skipped (0 already recorded, 0 outside the day's slots)\n");
    EXPECT_EQ(timesShown(run({"day", "2026-05-04"}).out, "读书"), 16u);
    const Outcome exported = run({"export"});
    testsupport::TestHome fresh;
    ASSERT_EQ(runIn(fresh.root(), {"import", write("slots.json", exported.out).string()}).status, 0);
    EXPECT_EQ(runIn(fresh.root(), {"export"}).out, exported.out);
    ::setenv("TOLVANE_HOME", home.root().c_str(), 1);

    const fs::path years = write("years.csv",
                                 "start,end,category,name\r\n"
                                 "2026-05-05T09:00:00+08:00,2026-05-05T09:30:00+08:00,高效工作,读书\r\n"
                                 "2016-05-04T09:00:00+08:00,2026-05-04T09:00:00+08:00,高效工作,十年\r\n");
    const Outcome refused = run({"import", years.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "tolvane: " + years.string() + ": line 3: the record is longer than a year\nnothing was imported\n");
    EXPECT_EQ(eventCount(home.root()), 16);
}

// What `timew export` writes (Timewarrior 1.4) for an interval without
// tags, one tagged only with a category, and one with an annotation alone.
TEST_F(Transfer, ARealTimewarriorExportWithUntaggedIntervalsComesIn) {
    const fs::path file = write("timew.json",
                                "[\n"
                                "{\"id\":3,\"start\":\"20260504T010000Z\",\"end\":\"20260504T020000Z\"},\n"
                                "{\"id\":2,\"start\":\"20260504T020000Z\",\"end\":\"20260504T030000Z\",\"tags\":[\"高效工作\"],"
                                "\"annotation\":\"review\"},\n"
                                "{\"id\":1,\"start\":\"20260504T030000Z\",\"end\":\"20260504T040000Z\","
                                "\"annotation\":\"读 Timewarrior 的手册\"}\n"
                                "]\n");
    Outcome r = run({"import", "--timewarrior", file.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("item 0: no tag names a category"), std::string::npos) << r.err;
    r = run({"import", "--timewarrior", file.string(), "--category", "休息放松"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "imported: 6 added, 0 updated, 0 skipped (0 already recorded, 0 outside the day's slots)\n");
    const std::string day = run({"day", "2026-05-04"}).out;
    for (const std::string name : {"无标签", "review", "读 Timewarrior 的手册"}) EXPECT_EQ(timesShown(day, name), 2u) << day;
}

// A backup made before a move to another time zone comes back whole: each
// record at the instant it names, one that lands on no slot boundary there
// kept and said; back home, the store is what it was, byte for byte.
TEST_F(Transfer, ABackupFromAnotherTimeZoneComesBackWhole) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "9:30", "读书", "高效工作"}).status, 0);
    ASSERT_EQ(run({"record", "2026-05-04", "17:00", "17:30", "晚饭", "休息放松"}).status, 0);
    const Outcome shanghai = run({"export"});
    testsupport::TestHome newYork;
    ::setenv("TZ", "America/New_York", 1);
    const Outcome moved = runIn(newYork.root(), {"import", write("shanghai.json", shanghai.out).string()});
    EXPECT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(moved.out,
              "imported: 2 added, 0 updated, 0 skipped (0 already recorded, 0 outside the day's slots)\n"
              "1 record starts at no slot boundary of this time zone: it was kept at the times the file names, "
              "and no day shows it here\n");
    EXPECT_NE(runIn(newYork.root(), {"day", "2026-05-03"}).out.find("21:00 - 21:30  读书"), std::string::npos);
    const Outcome there = runIn(newYork.root(), {"export"});
    EXPECT_NE(there.out.find("\"start\":\"2026-05-04T05:00:00-04:00\""), std::string::npos) << there.out;
    ::setenv("TZ", "Asia/Shanghai", 1);
    testsupport::TestHome back;
    const Outcome returned = runIn(back.root(), {"import", "--json", write("new-york.json", there.out).string()});
    EXPECT_EQ(returned.out,
              "{\"added\":2,\"updated\":0,\"skipped\":0,\"alreadyRecorded\":0,\"outsideSlots\":0,\"keptAtOwnTimes\":0}\n");
    EXPECT_EQ(runIn(back.root(), {"export"}).out, shanghai.out);
}

}  // namespace
}  // namespace tolvane::cli
