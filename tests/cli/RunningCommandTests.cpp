/*
 * Drives the start, stop, status and cancel commands as separate program runs against one test
 * home, with timezone and language fixed and the clock pinned for each run. The fixture's at()
 * sets the pinned instant and runs the program. names() turns a day listing back into one name per
 * half-hour slot, slotsOf() finds the slots that carry a name, and count() asks the SQLite store
 * directly. The running record lives in the store, so each test's calls must come in rising time
 * order, and later assertions depend on what earlier runs left behind.
 */
#include <map>
#include <memory>
#include <set>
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

// start, stop, status and cancel as a person types them, each a real process,
// at the instants the test pins the clock to (TOLVANE_NOW).
class RunningCommands : public ::testing::Test {
protected:
    // Shanghai time and Chinese text make the expected "9:10" and the Chinese error strings exact.
    // TOLVANE_NOW is listed here as well, so at() and the tests can set it for each run.
    RunningCommands() : environment{{"TZ", "Asia/Shanghai"}, {"TOLVANE_LANG", "zh"}, {"TOLVANE_NOW", nullptr}} {}

    Outcome at(const std::string& now, std::vector<std::string> words) {
        // The pinned instant is the test day at the given HH:MM, with seconds 00 and offset
        // +08:00, the same offset as TZ. So "10:25" reaches the program as 10:25 local time.
        environment.set("TOLVANE_NOW", "2026-05-04T" + now + ":00+08:00");
        return testsupport::runProgram(std::move(words), home.root());
    }

    // The name each slot of a day shows ("" when free).
    std::vector<std::string> names(const std::string& now, const std::string& date = "2026-05-04") {
        const Outcome day = at(now, {"day", date});
        EXPECT_EQ(day.status, 0) << day.err;
        std::vector<std::string> shown;
        std::istringstream in(day.out);
        std::string line;
        // The first line is discarded because it is not a slot. The slots after it are indexed
        // from 0, which is 7:00, in half hours: index 4 is 9:00 and index 30 is 22:00.
        std::getline(in, line);
        while (std::getline(in, line)) {
            // Assumes each slot line's first 15 bytes hold something other than the name. The rest
            // either starts with the free-slot text, giving "", or begins with the name, which is
            // cut at its first space.
            const std::string rest = line.substr(15);
            shown.push_back(rest.rfind("暂无状态", 0) == 0 ? "" : rest.substr(0, rest.find(' ')));
        }
        return shown;
    }

    // The slots (by their index) holding a name.
    std::vector<int> slotsOf(const std::vector<std::string>& shown, const std::string& name) {
        std::vector<int> found;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i] == name) found.push_back(static_cast<int>(i));
        return found;
    }

    // Runs a query that yields one number against the store file under the test home. It returns
    // -1 when the store cannot be opened and 0 for a NULL result; when the query yields several
    // rows, the last row's first column wins.
    long long count(const std::string& sql) {
        sqlite3* db = nullptr;
        long long value = -1;
        if (sqlite3_open((home.root() / "Documents" / "MOVA.sqlite").c_str(), &db) == SQLITE_OK) {
            sqlite3_exec(
                db, sql.c_str(),
                [](void* out, int, char** columns, char**) {
                    *static_cast<long long*>(out) = columns[0] ? std::atoll(columns[0]) : 0;
                    return 0;
                },
                &value, nullptr);
        }
        // Closed even after a failed open, since sqlite3_open can hand back a handle then; closing
        // a null handle does nothing.
        sqlite3_close(db);
        return value;
    }

    testsupport::TestHome home;
    testsupport::EnvironmentScope environment;
};

TEST_F(RunningCommands, AStartAtTenPastNineAndAStopAtTwentyToTwelveFillNineToHalfPastEleven) {
    const Outcome started = at("09:10", {"start", "读书", "高效工作", "--actor", "小王", "--location", "图书馆"});
    ASSERT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(started.out, "started 读书 (高效工作) at 9:10\n");
    EXPECT_EQ(started.err, "");

    // A day listing shows the slots up to now without anyone asking for the status.
    EXPECT_EQ(slotsOf(names("09:45"), "读书"), (std::vector<int>{4, 5}));
    const Outcome status = at("10:25", {"status"});
    ASSERT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(status.out, "读书 (高效工作) running since 9:10, 1 h 15 min\n");
    // Looked at, the slots up to now are filled.
    EXPECT_EQ(slotsOf(names("10:25"), "读书"), (std::vector<int>{4, 5, 6}));

    // start and seconds are epoch seconds as a string and a plain number. 4500 is 1 h 15 min, from
    // 9:10 to 10:25, and stoppedItself is null because nothing stopped on its own.
    const Outcome json = at("10:25", {"status", "--json"});
    EXPECT_EQ(json.out,
              R"({"running":{"name":"读书","category":"高效工作","actor":"小王","location":"图书馆","description":"",)"
              R"("start":"1777857000","overwrite":false,"seconds":4500},"stoppedItself":null})"
              "\n");

    const Outcome stopped = at("11:40", {"stop"});
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    // 9:10 to 11:40 touches six half-hour slots, 9:00 through 11:30, so six are recorded.
    EXPECT_EQ(stopped.out, "stopped 读书 (高效工作): 9:10 - 11:40 (2 h 30 min), 6 slots recorded\n");
    const auto shown = names("12:30");
    EXPECT_EQ(slotsOf(shown, "读书"), (std::vector<int>{4, 5, 6, 7, 8, 9}));  // 9:00 … 11:30
    EXPECT_EQ(at("12:30", {"status"}).out, "nothing is running\n");
    // The --actor and --location given at the start are carried onto each of the six events.
    EXPECT_EQ(count("SELECT count(*) FROM event WHERE actor = '小王' AND location = '图书馆'"), 6);
}

TEST_F(RunningCommands, AtTakesATimeOfTodayNotAfterNow) {
    ASSERT_EQ(at("12:00", {"start", "读书", "高效工作", "--at", "9:10"}).status, 0);
    // end minus start is 9000 seconds, which is 2 h 30 min. filled is 6, and keptApart is 0
    // because no other event sat in those slots.
    const Outcome stopped = at("12:00", {"stop", "--at", "11:40", "--json"});
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_EQ(stopped.out,
              R"({"stopped":{"name":"读书","category":"高效工作","actor":"","location":"","description":"",)"
              R"("start":"1777857000","overwrite":false,"end":"1777866000","seconds":9000,"filled":6,"keptApart":0}})"
              "\n");
    // Filled up to noon at the start, the slot past the stop is free again.
    EXPECT_EQ(slotsOf(names("12:00"), "读书"), (std::vector<int>{4, 5, 6, 7, 8, 9}));
}

TEST_F(RunningCommands, ExitStatusesAndReasonsAsTheOtherCommands) {
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string err;
    };
    // Status 1 marks a refused request and comes with a Chinese reason only. Status 2 marks a
    // usage error and comes with the "tolvane:" text and the pointer to help. Each case runs at
    // 10:00 with nothing running and prints nothing to stdout.
    const Case beforeAnyStart[] = {
        {{"stop"}, 1, "没有正在进行的事项\n"},
        {{"cancel"}, 1, "没有正在进行的事项\n"},
        {{"start", "", "高效工作"}, 1, "请输入事项名称!\n"},
        {{"start", "读书", ""}, 1, "请选择类别!\n"},
        {{"start", "读书"}, 2, "tolvane: missing arguments (tolvane help shows the commands)\n"},
        {{"start", "读书", "高效工作", "--at", "10:01"}, 2,
         "tolvane: '10:01' is later than now: --at takes a time of today not after now (tolvane help shows the "
         "commands)\n"},
        {{"start", "读书", "高效工作", "--at", "9:60"}, 2,
         "tolvane: '9:60' is not a time of day (HH:MM) (tolvane help shows the commands)\n"},
        {{"start", "读书", "高效工作", "--at", "9"}, 2,
         "tolvane: '9' is not a time of day (HH:MM) (tolvane help shows the commands)\n"},
        {{"stop", "now"}, 2, "tolvane: unexpected argument 'now' (tolvane help shows the commands)\n"},
        {{"status", "--at", "9:00"}, 2, "tolvane: unknown option --at (tolvane help shows the commands)\n"},
    };
    for (const Case& c : beforeAnyStart) {
        const Outcome r = at("10:00", c.words);
        EXPECT_EQ(r.status, c.status) << c.words.front();
        EXPECT_EQ(r.err, c.err) << c.words.front();
        EXPECT_EQ(r.out, "");
    }
    // An unknown category is refused with status 1. The only thing checked in its message is that
    // 休息放松 appears, a category the other tests start with.
    const Outcome unknown = at("10:00", {"start", "读书", "休息"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("休息放松"), std::string::npos);
    // None of the refused commands above left an event or a running record behind.
    EXPECT_EQ(count("SELECT count(*) FROM event"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM running_record"), 0);

    // From here one item runs from 9:10. A stop or a start whose --at lies before that start is
    // refused with status 1, and the item is still running, 50 min from 9:10 to 10:00.
    ASSERT_EQ(at("09:10", {"start", "读书", "高效工作"}).status, 0);
    const Outcome early = at("10:00", {"stop", "--at", "9:00"});
    EXPECT_EQ(early.status, 1);
    EXPECT_EQ(early.err, "这个时间早于正在进行的事项的开始时间 (9:10)\n");
    const Outcome earlyStart = at("10:00", {"start", "跑步", "休息放松", "--at", "8:00"});
    EXPECT_EQ(earlyStart.status, 1);
    EXPECT_EQ(earlyStart.err, "这个时间早于正在进行的事项的开始时间 (9:10)\n");
    EXPECT_EQ(at("10:00", {"status"}).out, "读书 (高效工作) running since 9:10, 50 min\n");
}

TEST_F(RunningCommands, AStartWhileOneRunsStopsItFirst) {
    ASSERT_EQ(at("09:10", {"start", "读书", "高效工作"}).status, 0);
    // The start at 10:40 first stops 读书, which covers 9:00 through 10:30 (slots 4 to 7), and then
    // starts 跑步.
    const Outcome second = at("10:40", {"start", "跑步", "休息放松"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out,
              "stopped 读书 (高效工作): 9:10 - 10:40 (1 h 30 min), 4 slots recorded\n"
              "started 跑步 (休息放松) at 10:40\n");
    const Outcome cancelled = at("11:10", {"cancel"});
    ASSERT_EQ(cancelled.status, 0) << cancelled.err;
    EXPECT_EQ(cancelled.out, "cancelled 跑步 (休息放松), running since 10:40; the 1 slots recorded so far stay\n");
    // 跑步 began inside the 10:30 slot, which stays with 读书. So by the cancel at 11:10 it holds only
    // the 11:00 slot, index 8, and the cancel keeps that slot.
    const auto shown = names("12:00");
    EXPECT_EQ(slotsOf(shown, "读书"), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(slotsOf(shown, "跑步"), (std::vector<int>{8}));
}

TEST_F(RunningCommands, AStartOverRecordedSlotsLeavesThemUnlessToldToWriteOver) {
    // The meeting from 10:00 to 11:00 takes slots 6 and 7 before 读书 starts.
    ASSERT_EQ(at("08:00", {"record", "2026-05-04", "10:00", "11:00", "开会", "强迫工作"}).status, 0);
    ASSERT_EQ(at("09:10", {"start", "读书", "高效工作"}).status, 0);
    // Without --overwrite, 读书's span from 9:00 to 11:30 covers six slots and leaves alone the two
    // held by 开会: four are recorded and two left.
    const Outcome kept = at("11:40", {"stop"});
    EXPECT_EQ(kept.out, "stopped 读书 (高效工作): 9:10 - 11:40 (2 h 30 min), 4 slots recorded, 2 left to other events\n");
    auto shown = names("12:00");
    EXPECT_EQ(slotsOf(shown, "开会"), (std::vector<int>{6, 7}));

    // With --overwrite, 写作 takes all six slots and replaces both 读书's four events and 开会's two.
    ASSERT_EQ(at("13:10", {"start", "写作", "高效工作", "--at", "9:10", "--overwrite"}).status, 0);
    ASSERT_EQ(at("13:10", {"stop", "--at", "11:40"}).status, 0);
    shown = names("13:10");
    EXPECT_EQ(slotsOf(shown, "写作"), (std::vector<int>{4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(slotsOf(shown, "开会").empty());
    // Written over, not added to: one event a slot.
    EXPECT_EQ(count("SELECT count(*) FROM event"), 6);
}

TEST_F(RunningCommands, AStartOnADayAndAStopTheNextDay) {
    // 22:10 falls in slot 30, which is 15 hours after 7:00 at two slots an hour. The stop the next
    // morning at 8:40 fills slots 30 to 33 on the first day and slots 0 to 3 (7:00 to 8:30) on the
    // second, eight in all, since the listing has no slot before 7:00.
    ASSERT_EQ(at("22:10", {"start", "夜读", "尽情娱乐"}).status, 0);
    environment.set("TOLVANE_NOW", "2026-05-05T08:40:00+08:00");
    const Outcome stopped = testsupport::runProgram({"stop"}, home.root());
    ASSERT_EQ(stopped.status, 0) << stopped.err;
    // The end is printed without a date, while the start, which lies on the earlier day, carries
    // one.
    EXPECT_EQ(stopped.out, "stopped 夜读 (尽情娱乐): 2026-05-04 22:10 - 8:40 (10 h 30 min), 8 slots recorded\n");
    EXPECT_EQ(slotsOf(names("09:00", "2026-05-04"), "夜读"), (std::vector<int>{30, 31, 32, 33}));
    EXPECT_EQ(slotsOf(names("09:00", "2026-05-05"), "夜读"), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RunningCommands, ADayWithoutAStopEndsItselfAndStatusSaysSoOnce) {
    ASSERT_EQ(at("09:10", {"start", "读书", "高效工作"}).status, 0);
    // Two days later, status finds the run stopped on its own 24 h after its start and says so.
    // The second status then says nothing more about it.
    environment.set("TOLVANE_NOW", "2026-05-06T10:00:00+08:00");
    const Outcome told = testsupport::runProgram({"status"}, home.root());
    ASSERT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(told.out, "「读书」开始后 24 小时没有停止, 已于 2026-05-05 9:10 自行停止\nnothing is running\n");
    EXPECT_EQ(testsupport::runProgram({"status"}, home.root()).out, "nothing is running\n");
    // 30 events on the start day, 9:00 through 23:30 (slots 4 to 33), and 5 on the next day, 7:00
    // through the 9:00 slot in which the self-stop at 9:10 falls.
    EXPECT_EQ(count("SELECT count(*) FROM event"), 30 + 5);
}

TEST_F(RunningCommands, ControlCharactersShowEscaped) {
    ASSERT_EQ(at("09:10", {"start", "a\x1b[2Jb\nc", "高效工作"}).status, 0);
    const Outcome status = at("09:20", {"status"});
    EXPECT_EQ(status.out, "a\\x1b[2Jb\\nc (高效工作) running since 9:10, 10 min\n");
    EXPECT_NE(at("09:20", {"status", "--json"}).out.find(R"("name":"a\u001b[2Jb\nc")"), std::string::npos);
}

// Several people, or scripts, start at once: each start stops the one before
// it, one runs at the end, and every slot holds one event.
TEST_F(RunningCommands, StartsRacingFromManyProcessesLeaveOneRunning) {
    ASSERT_EQ(at("09:10", {"status"}).status, 0);  // the store exists before the race
    constexpr int kRacers = 8;
    // Eight starts are launched together, each run in a folder of its own, before any of them is
    // waited for.
    std::vector<std::unique_ptr<testsupport::ProgramRun>> racers;
    for (int i = 0; i < kRacers; ++i)
        racers.push_back(std::make_unique<testsupport::ProgramRun>(
            std::vector<std::string>{"start", "racer" + std::to_string(i), "高效工作"},
            home.root() / ("racer" + std::to_string(i))));
    std::set<std::string> stoppedNames;
    for (auto& racer : racers) {
        const Outcome r = racer->finish();
        EXPECT_EQ(r.status, 0) << r.err;
        // Takes the name that follows "stopped " (8 bytes) up to the next space.
        if (const auto at = r.out.find("stopped "); at != std::string::npos)
            stoppedNames.insert(r.out.substr(at + 8, r.out.find(' ', at + 8) - at - 8));
    }
    // All but the last were stopped by the next, each once.
    EXPECT_EQ(stoppedNames.size(), static_cast<std::size_t>(kRacers - 1));
    // However the starts interleaved, one running record remains.
    EXPECT_EQ(count("SELECT count(*) FROM running_record"), 1);
    const Outcome status = at("10:20", {"status", "--json"});
    ASSERT_EQ(status.status, 0);
    std::string running;
    for (int i = 0; i < kRacers; ++i)
        if (status.out.find("\"name\":\"racer" + std::to_string(i) + "\"") != std::string::npos)
            running = "racer" + std::to_string(i);
    ASSERT_FALSE(running.empty()) << status.out;
    // The one still running must not be among those reported as stopped.
    EXPECT_EQ(stoppedNames.count(running), 0u);
    // Every start stopped the one before at the same instant: a record of no
    // length gives its slot back, so the 9:00 slot ends with the one that runs.
    EXPECT_EQ(count("SELECT count(*) FROM event"), 3);
    EXPECT_EQ(count("SELECT count(DISTINCT start) FROM event"), 3);
    EXPECT_EQ(count("SELECT count(DISTINCT eventId) FROM event"), 3);
    const auto shown = names("10:20");
    // Up to the status at 10:20, the three slots are 9:00, 9:30 and 10:00, and the one still
    // running holds all of them.
    EXPECT_EQ(shown[4], running);
    EXPECT_EQ(shown[5], running);
    EXPECT_EQ(shown[6], running);
}

}  // namespace
}  // namespace tolvane::cli
