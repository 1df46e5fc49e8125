/*
 * Puts the program's store under outside pressure and checks that it reports or survives each
 * case. The cases are links that lead nowhere, preferences and chart files replaced by links,
 * other connections holding write locks, many writers at once, a damaged database, control
 * characters and bytes that are not UTF-8, strict dates, an output that cannot be written, and
 * leftover temporary files beside the preferences. Every run goes into a new numbered folder under
 * runs(), with stdin from /dev/null. column() reads the store read-only through SQLite,
 * SqliteShell keeps the sqlite3 shell running as a separate writer, and waitForFile polls for what
 * a running process has written.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/TestHome.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::ProgramOutcome;
using testsupport::ProgramRun;
using testsupport::slurp;

// The sqlite3 shell on the store: another program that holds a write
// transaction open for as long as the test says, as a long import does.
class SqliteShell {
public:
    // Spawns sqlite3, looked up on PATH, with its stdin the read end of a pipe and its stdout
    // discarded. The child closes the write end, and the test keeps only that end, so closing it
    // later is the shell's end of input. If the pipe fails, pid_ stays -1 and started() is false.
    explicit SqliteShell(const fs::path& database) {
        int input[2];
        if (::pipe(input) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string program = "sqlite3", file = database.string();
        char* argv[] = {program.data(), file.data(), nullptr};
        if (posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        input_ = input[1];
    }
    // Finishing here means no shell outlives the test.
    ~SqliteShell() { finish(); }
    SqliteShell(const SqliteShell&) = delete;
    SqliteShell& operator=(const SqliteShell&) = delete;

    bool started() const { return pid_ > 0; }
    void send(const std::string& lines) {
        if (input_ >= 0 && ::write(input_, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()))
            ADD_FAILURE() << "the sqlite3 shell did not take its input";
    }
    // Ends its input, and so the shell; answers its exit status.
    int finish() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
        int status = -1;
        // The status is the raw waitpid value, 0 for a clean exit. Both fields are reset
        // afterwards, so a second call, as from the destructor, returns -1 and does nothing.
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// Waits, up to a bound, until `holds` is true of a file's contents.
bool waitForFile(const fs::path& file, const std::function<bool(const std::string&)>& holds,
                 std::chrono::seconds bound = std::chrono::seconds(30)) {
    // Checks every 20 ms and returns true as soon as the file exists and the predicate accepts its
    // whole contents. It returns false once the bound passes, 30 s by default.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(file) && holds(slurp(file))) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The program against a store that other processes, links, damage and odd
// input put to the test.
class StoreSafety : public ::testing::Test {
protected:
    // TZ is set in this process's environment before any run the test starts.
    StoreSafety() { ::setenv("TZ", "Asia/Shanghai", 1); }

    ProgramOutcome run(std::vector<std::string> words, const fs::path& output = {}) {
        // ++runCount_ gives each run a fresh folder: runs()/1, runs()/2 and so on. output, when
        // given, is passed on as the run's output file, as /dev/full is below.
        return testsupport::runProgram(std::move(words), runs() / std::to_string(++runCount_), "/dev/null", output);
    }
    fs::path runs() const { return home.root() / "runs"; }
    fs::path documents() const { return home.root() / "Documents"; }
    fs::path database() const { return documents() / "MOVA.sqlite"; }
    fs::path preferences() const { return home.root() / "Library" / "Preferences" / "tolvane.plist"; }
    fs::path chartFile() const { return documents() / "piechart_data.plist"; }

    // One column of the store, through SQLite itself.
    std::vector<std::string> column(const std::string& sql) {
        std::vector<std::string> values;
        sqlite3* db = nullptr;
        // Opened read-only, so reading never creates or changes the store. A failed open or
        // prepare gives an empty list; otherwise each row's first column is taken as text.
        if (sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK)
                while (sqlite3_step(query) == SQLITE_ROW)
                    values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return values;
    }

    testsupport::TestHome home;
    int runCount_ = 0;
};

TEST_F(StoreSafety, ALinkToNothingOrInACircleIsReportedAndLeftAsItIs) {
    struct Case {
        const char* name;
        fs::path target;
        const char* reason;
    };
    const fs::path loop = home.root() / "loop";
    for (const Case& c :
         {Case{"a disk that is not mounted", "/media/not-mounted/tolvane/MOVA.sqlite", "No such file or directory"},
          Case{"a loop", loop, "Too many levels of symbolic links"}}) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds Documents with the store file as a link. It points either to a path
        // on a disk that is not mounted or to loop, which links back to the store.
        fs::remove_all(documents());
        fs::remove(loop);
        fs::create_directories(documents());
        fs::create_symlink(c.target, database());
        if (c.target == loop) fs::create_symlink(database(), loop);
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"},
              {"day", "2026-05-04"},
              {"goal", "add", "2026-06-01", "x"}}) {
            // A write, a read and a goal write must all fail with status 1, and the message must
            // carry the system's text for the link's error.
            const ProgramOutcome r = run(words);
            EXPECT_EQ(r.status, 1) << words.front();
            EXPECT_NE(r.err.find("the store could not be opened: " + database().string() + " (" + c.reason + ")"),
                      std::string::npos)
                << r.err;
        }
        // The program left the link in place, pointing where it did, instead of creating a store
        // over it.
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(database())));
        EXPECT_EQ(fs::read_symlink(database()), c.target);
    }
}

TEST_F(StoreSafety, LinkedPreferencesAndChartFilesAreWrittenThroughTheLink) {
    // The first record and day create the preferences and chart files. They are then moved to the
    // elsewhere folder and replaced by links to their new place.
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"}).status, 0);
    ASSERT_EQ(run({"day", "2026-05-04"}).status, 0);
    const fs::path elsewhere = home.root() / "elsewhere";
    fs::create_directories(elsewhere);
    for (const fs::path& file : {preferences(), chartFile()}) {
        fs::rename(file, elsewhere / file.filename());
        fs::create_symlink(elsewhere / file.filename(), file);
    }
    ASSERT_EQ(run({"record", "2026-05-04", "12:00", "13:00", "午饭", "休息放松"}).status, 0);
    ASSERT_EQ(run({"day", "2026-05-04"}).status, 0);
    // After more writes both are still links and their targets are still plain files, so the
    // program wrote through the links.
    for (const fs::path& file : {preferences(), chartFile()}) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file))) << file;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(elsewhere / file.filename()))) << file;
    }
    // After two one-hour records, which make four slots, the preferences hold the integer 4.
    EXPECT_NE(slurp(elsewhere / "tolvane.plist").find("<integer>4</integer>"), std::string::npos);
    // Two slots of each of two categories, out of 34.
    const std::string chart = slurp(elsewhere / "piechart_data.plist");
    // 2 slots out of 34 is 5.88%. A first match and a last match at different places mean it
    // appears at least twice, once for each category.
    EXPECT_NE(chart.find("5.88"), chart.rfind("5.88")) << chart;
}

TEST_F(StoreSafety, AnotherConnectionHoldingTheStoreIsWaitedFor) {
    ASSERT_EQ(run({"goals"}).status, 0);  // the first use seeds the store
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &holder), SQLITE_OK);
    // The holder takes the write lock and keeps it with an uncommitted row. The thread commits and
    // closes after 1.5 s, so the four runs below start while the lock is held.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; INSERT INTO target VALUES ('100', 'x', 'held', '0');", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    });
    // Started while the other connection holds its write lock, finished after it lets go.
    std::vector<std::unique_ptr<ProgramRun>> running;
    const std::vector<std::vector<std::string>> commands = {
        {"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"},
        {"day", "2026-05-04"},
        {"goals"},
        {"goal", "add", "2026-06-01", "Run"},
    };
    for (const auto& words : commands)
        running.push_back(std::make_unique<ProgramRun>(words, runs() / std::to_string(++runCount_)));
    for (std::size_t i = 0; i < running.size(); ++i) {
        const ProgramOutcome r = running[i]->finish();
        // Each must end with status 0, because the lock made it wait rather than fail.
        EXPECT_EQ(r.status, 0) << commands[i].front() << ": " << r.err;
    }
    release.join();
    // Only the record writes events, and 9:00 to 10:00 is two of them.
    EXPECT_EQ(column("SELECT count(*) FROM event").front(), "2");
}

// Another program writing for long (an import of years, here the sqlite3 shell
// holding its transaction open) never makes a reader fail: it reads what was
// committed. A writer waits for it, says so after five seconds, and then writes.
TEST_F(StoreSafety, WhileAnotherProgramWritesForLongReadersReadAndWritersWait) {
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"}).status, 0);
    SqliteShell shell(database());
    ASSERT_TRUE(shell.started());
    const fs::path held = home.root() / "held";
    // The shell touches the file after BEGIN EXCLUSIVE and the insert, so the file's presence
    // shows the transaction is open.
    shell.send("BEGIN EXCLUSIVE;\nINSERT INTO target VALUES ('100', '2026-06-01', 'held', '0');\n.system touch " +
               held.string() + "\n");
    ASSERT_TRUE(waitForFile(held, [](const std::string&) { return true; }));

    for (const std::vector<std::string>& words : {std::vector<std::string>{"day", "2026-05-04"},
                                                  {"goals"},
                                                  {"export"},
                                                  {"report", "2026-05-04", "--json"}}) {
        const ProgramOutcome r = run(words);
        EXPECT_EQ(r.status, 0) << words.front() << ": " << r.err;
        EXPECT_EQ(r.err, "") << words.front();
        // The uncommitted goal title, held, appears in none of the outputs.
        EXPECT_EQ(r.out.find("held"), std::string::npos) << "not committed yet";
    }

    // The writer's notice goes to the log, which this one keeps.
    ::unsetenv("TOLVANE_LOG");
    // TOLVANE_LOG is unset only while the writer is started, then set back to 0 for the runs after
    // it.
    const fs::path folder = runs() / "writer";
    ProgramRun writer({"record", "2026-05-04", "10:00", "10:30", "写作", "高效工作"}, folder);
    ::setenv("TOLVANE_LOG", "0", 1);
    // While still blocked, the writer has written its waiting notice once its stderr is non-empty;
    // the wait is bounded at 30 s.
    EXPECT_TRUE(waitForFile(folder / "stderr", [](const std::string& err) { return !err.empty(); }));
    EXPECT_EQ(slurp(folder / "stderr"),
              "tolvane: store: waiting for another program's write to " + database().string() + " to finish\n");
    // Committing lets the shell end with status 0 and lets the writer go on.
    shell.send("COMMIT;\n");
    EXPECT_EQ(shell.finish(), 0);
    const ProgramOutcome written = writer.finish();
    EXPECT_EQ(written.status, 0) << written.err;
    // 10:00 to 10:30 adds one event to the two already there, and the shell's goal is now
    // committed and readable.
    EXPECT_EQ(column("SELECT count(*) FROM event").front(), "3");
    EXPECT_EQ(column("SELECT goalTitle FROM target").front(), "held");
}

TEST_F(StoreSafety, WritersAtOnceNeverShareAnIdentifierAndTheCounterOnlyRises) {
    // Eight first starts at once, then eight more, each recording a slot of its own.
    for (int wave = 0; wave < 2; ++wave) {
        std::vector<std::unique_ptr<ProgramRun>> running;
        for (int i = 0; i < 8; ++i) {
            // The hour is 7 plus half the slot number, and odd slots start at :30. For example,
            // slot 3 records 8:30 to 9:00 and slot 15 records 14:30 to 15:00.
            const int slot = wave * 8 + i;
            const std::string from = std::to_string(7 + slot / 2) + (slot % 2 ? ":30" : ":00");
            const std::string to = std::to_string(7 + (slot + 1) / 2) + ((slot + 1) % 2 ? ":30" : ":00");
            running.push_back(std::make_unique<ProgramRun>(
                std::vector<std::string>{"record", "2026-05-04", from, to, "n" + std::to_string(slot), "高效工作"},
                runs() / std::to_string(++runCount_)));
        }
        // All eight runs of a wave go at once, and the second wave starts only after the first has
        // finished.
        for (auto& program : running) {
            const ProgramOutcome r = program->finish();
            EXPECT_EQ(r.status, 0) << r.err;
        }
    }
    const auto ids = column("SELECT eventId FROM event");
    // Sixteen events with sixteen distinct ids, and the counter in the preferences has reached 16.
    EXPECT_EQ(ids.size(), 16u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 16u);
    EXPECT_NE(slurp(preferences()).find("<integer>16</integer>"), std::string::npos) << slurp(preferences());

    std::vector<std::unique_ptr<ProgramRun>> goals;
    for (int i = 0; i < 8; ++i)
        goals.push_back(std::make_unique<ProgramRun>(
            std::vector<std::string>{"goal", "add", "2026-06-01", "goal " + std::to_string(i)},
            runs() / std::to_string(++runCount_)));
    for (auto& program : goals) {
        const ProgramOutcome r = program->finish();
        EXPECT_EQ(r.status, 0) << r.err;
    }
    const auto goalIds = column("SELECT goalId FROM target");
    // Eight goals added at once also get eight distinct goalIds.
    EXPECT_EQ(std::set<std::string>(goalIds.begin(), goalIds.end()).size(), 8u);
}

TEST_F(StoreSafety, ADamagedStoreIsAnErrorAndTheChartIsNotRewritten) {
    // Five days of 7:00 to 24:00 with a long name grow the store past four 4096-byte pages, which
    // the size check asserts. The month run writes the chart kept for comparison.
    for (const char* day : {"2026-05-04", "2026-05-05", "2026-05-06", "2026-05-07", "2026-05-08"})
        ASSERT_EQ(run({"record", day, "7:00", "24:00", "一整天的事情 with a longer name", "高效工作"}).status, 0);
    ASSERT_EQ(run({"month", "2026-05"}).status, 0);
    const std::string chart = slurp(chartFile());
    // Every page after the first (which holds the schema) overwritten.
    {
        // The stream closes at the end of the block, so the filler from byte 4096 to the end is on
        // disk before the runs.
        std::fstream file(database(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0, std::ios::end);
        const auto size = static_cast<std::size_t>(file.tellp());
        ASSERT_GT(size, 4 * 4096u);
        file.seekp(4096);
        const std::string garbage(size - 4096, '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const std::filesystem::path shared = home.root() / "Shared";
    std::filesystem::create_directories(shared);
    for (const std::vector<std::string>& words : {std::vector<std::string>{"day", "2026-05-04"},
                                                  {"month", "2026-05", "--json"},
                                                  {"record", "2026-05-04", "9:00", "10:00", "读书", "高效工作"},
                                                  {"sync", "--folder", shared.string()}}) {
        // Each of the reads, the write and the sync fails with status 1, names the damaged store
        // and prints nothing.
        const ProgramOutcome r = run(words);
        EXPECT_EQ(r.status, 1) << words.front() << ": " << r.out;
        EXPECT_NE(r.err.find("the store is damaged: " + database().string() + " ("), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << words.front();
    }
    // The chart file is byte for byte what it was before the damage.
    EXPECT_EQ(slurp(chartFile()), chart);
}

TEST_F(StoreSafety, OddTextsStayOnTheirLinesAndBrokenTextNeverGetsIn) {
    // The name holds a newline, an escape sequence and a tab.
    const std::string name = "two\nlines \x1b[31mred\t";
    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "9:30", name, "高效工作"}).status, 0);
    const ProgramOutcome day = run({"day", "2026-05-04"});
    ASSERT_EQ(day.status, 0);
    std::istringstream lines(day.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.find('\x1b'), std::string::npos);
    }
    // Still 35 lines, because the newline in the name did not split a line. The name is shown
    // escaped and cut with … before the category.
    EXPECT_EQ(count, 35);
    EXPECT_NE(day.out.find("two\\nlines \\x1b[31mred… 高效工作"), std::string::npos) << day.out;

    // Bytes that are no UTF-8 are refused before anything is written.
    const ProgramOutcome broken = run({"record", "2026-05-04", "10:00", "10:30", "bad \xff\xfe name", "高效工作"});
    // Status 2 marks a usage error, and the event count stays at 1.
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(column("SELECT count(*) FROM event").front(), "1");

    // Whatever else put them into the store, the JSON stays JSON.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
    // char(255) stores the character U+00FF, while the cast stores the raw byte 0xFF, which is not
    // valid UTF-8.
    sqlite3_exec(db, "UPDATE event SET name = 'x' || char(255) || cast(x'ff' as text) || 'y'", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    const ProgramOutcome json = run({"day", "2026-05-04", "--json"});
    ASSERT_EQ(json.status, 0);
    EXPECT_EQ(json.out.find('\xff'), std::string::npos);
    // In the JSON, U+00FF appears as its UTF-8 bytes, and the raw byte appears as U+FFFD, the
    // replacement character.
    EXPECT_NE(json.out.find("\"name\":\"x\xc3\xbf\xef\xbf\xbdy\""), std::string::npos) << json.out;
}

TEST_F(StoreSafety, DatesAreReadStrictlyAndUnwrittenOutputFails) {
    // Missing leading zeros, surrounding spaces, a trailing character and a day February does not
    // have are all usage errors with status 2.
    for (const char* date : {"2026-05-4 ", "2026-5-04", " 2026-05-04", "2026-02-30", "2026-05-04x"}) {
        const ProgramOutcome r = run({"day", date});
        EXPECT_EQ(r.status, 2) << "'" << date << "'";
    }
    EXPECT_EQ(run({"month", "2026-5"}).status, 2);

    // /dev/full takes no writes, so the day listing cannot be written out. The run fails with
    // status 1 and gives the system's reason.
    const ProgramOutcome full = run({"day", "2026-05-04"}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("the output could not be written (No space left on device)"), std::string::npos)
        << full.err;
}

// Temporaries a killed writer left beside a file go at the next write there,
// young or old; the one a writer at work holds locked stays, and so do a link
// of such a name (and its target) and another user's file.
TEST_F(StoreSafety, AnOversizedPreferencesFileIsSetAsideAndKilledWritersTemporariesCleared) {
    fs::create_directories(preferences().parent_path());
    // The preferences start as 2 MiB of spaces (2 << 20 bytes).
    std::ofstream(preferences()) << std::string(2 << 20, ' ');
    const fs::path folder = preferences().parent_path();
    const fs::path stale = folder / ".tolvane.plist.AbC123";
    const fs::path young = folder / ".tolvane.plist.Kil1ed";
    const fs::path atWork = folder / ".tolvane.plist.XyZ789";
    const fs::path link = folder / ".tolvane.plist.LiNk00";
    const fs::path linked = home.root() / "precious";
    const fs::path foreign = folder / ".tolvane.plist.0ther5";
    // The stale file is aged by an hour below and the young one is left fresh. atWork gets locked,
    // link points to a file outside the folder, and foreign is given to another user when running
    // as root.
    for (const fs::path& file : {stale, young, atWork, linked, foreign}) std::ofstream(file) << "some bytes";
    const utimbuf hourAgo{std::time(nullptr) - 3600, std::time(nullptr) - 3600};
    ::utime(stale.c_str(), &hourAgo);
    fs::create_symlink(linked, link);
    const bool root = ::geteuid() == 0;
    if (root) ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);  // nobody's
    // A writer at work holds its temporary locked until it is renamed.
    const int writer = ::open(atWork.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // A flock held by the test process stands for a writer still at work on its temporary.
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);

    ASSERT_EQ(run({"record", "2026-05-04", "9:00", "9:30", "读书", "高效工作"}).status, 0);
    // The oversized file was moved aside, keeping its 2 MiB, under a name starting with
    // tolvane.plist.unreadable-, and a new small preferences file holding countPage was written.
    EXPECT_LT(fs::file_size(preferences()), 4096u);
    EXPECT_NE(slurp(preferences()).find("countPage"), std::string::npos);
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(folder))
        setAside |= entry.path().filename().string().rfind("tolvane.plist.unreadable-", 0) == 0 &&
                    entry.file_size() == (2u << 20);
    EXPECT_TRUE(setAside);
    // Both unlocked temporaries are gone whatever their age. The locked one, the link and its
    // target's contents, and, as root, the foreign file all remain.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(young));
    EXPECT_TRUE(fs::exists(atWork));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(slurp(linked), "some bytes");
    if (root) EXPECT_TRUE(fs::exists(foreign));
    ::close(writer);

    // Once its writer is gone, its temporary goes at the next write too.
    ASSERT_EQ(run({"record", "2026-05-04", "9:30", "10:00", "读书", "高效工作"}).status, 0);
    EXPECT_FALSE(fs::exists(atWork));
}

}  // namespace
}  // namespace tolvane::cli
