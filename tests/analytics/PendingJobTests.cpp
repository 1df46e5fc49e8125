/*
 * Tests how the analytics store keeps unsent records in the pending-job file under the caches
 * folder. They cover writing on session end, reading back, caps on record counts and file size,
 * dropping records that have no JSON form, concurrent saves, and survival when a process is
 * killed. Each test gets its own TestHome through the fixture, so the file path and preferences
 * are scoped to it. The helpers write raw bytes or a property list with a "body" map, read the
 * body back, and spawn a helper child process whose standard error and logging switch they
 * control. Tests call waitForSaves after saving and before looking at the file.
 */
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/TLYEkv.h"
#include "analytics/TLYError.h"
#include "analytics/TLYEvent.h"
#include "analytics/TLYLaunch.h"
#include "analytics/TLYTerminate.h"
#include "analytics/TLYUtil.h"
#include "analytics/TallyInternal.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "support/TestHome.h"

// Declared so spawnChild can copy the parent's environment into the child's.
extern char** environ;

namespace tolvane::analytics {
namespace {

namespace fs = std::filesystem;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

// Every record uses this fixed time, so records built twice from the same arguments compare equal.
constexpr double kNow = 1700000000.5;

// Creates any missing parent folders, then writes the bytes exactly as given in binary mode,
// replacing any old file.
void spit(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The body of the pending-job file, read as a plain property list.
ValueMap fileBody() {
    // A missing or unparsable file, a top level that is not a map, or a "body" that is missing or
    // not a map all give an empty map.
    const auto plist = platform::PropertyList::read(TallyInternal::pendingJobFile());
    if (!plist || !plist->isMap()) return {};
    const Value* body = plist->asMap().find("body");
    return body && body->isMap() ? body->asMap() : ValueMap();
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writePendingJob(const ValueMap& body) {
    // Wraps the body under "body", the same shape fileBody reads back.
    spit(TallyInternal::pendingJobFile(), *platform::PropertyList::serialize(Value(ValueMap{{"body", body}})));
}

// n records numbered from 0 on, oldest first.
ValueArray numbered(std::size_t n, std::size_t from = 0) {
    ValueArray list;
    // Each record is a map {"n": i}, so numbered(3, 5) gives n = 5, 6, 7.
    for (std::size_t i = from; i < from + n; ++i) list.emplace_back(ValueMap{{"n", static_cast<std::int64_t>(i)}});
    return list;
}

// The last n elements of the list; n must not exceed the list's size.
ValueArray lastOf(const ValueArray& list, std::size_t n) { return ValueArray(list.end() - n, list.end()); }

// pending_child with the arguments under the current home, its standard error
// going to the given file; its process id.
pid_t spawnChild(std::vector<std::string> arguments, const fs::path& errors = "/dev/null", bool logging = false) {
    // The child's own path goes first, as argv[0].
    arguments.insert(arguments.begin(), PENDING_CHILD);
    std::vector<char*> argv;
    // argv points into the strings of arguments, which is not changed again before posix_spawn
    // returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with("TOLVANE_LOG=")) variables.emplace_back(*variable);
    variables.push_back(logging ? "TOLVANE_LOG=1" : "TOLVANE_LOG=0");
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error opens on the given file, created with mode 0600 and truncated, so each run's
    // log starts empty.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, PENDING_CHILD, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // -1 means the spawn failed; the file actions are freed in either case.
    return spawned == 0 ? child : -1;
}

int waitFor(pid_t child) {
    int status = 0;
    // Retries when a signal interrupts the wait; on any other failure the status stays 0.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

class PendingJob : public ::testing::Test {
protected:
    platform::Preferences& defaults() { return platform::Preferences::standard(); }
    std::string currentVersion() { return TLYUtil::appVersionString(); }

    // One record of every kind, as a session end leaves them.
    void collectOneOfEach(TallyInternal& store, const std::string& session) {
        // The terminate comes 30 after the other records and carries a duration of 30; closing the
        // session's attribute events ends the set.
        store.addLaunch(TLYLaunch(session, kNow).attributes());
        store.addEvent(TLYEvent("open", "menu", 1, session, kNow).attributes());
        store.addError(TLYError("report of " + session, session, kNow).attributes());
        store.addEkv(session, TLYEkv("buy", std::nullopt, {{"item", "tea"}}, kNow).attributes());
        TLYTerminate terminate(session, kNow + 30);
        terminate.duration = 30;
        store.addTerminate(terminate.attributes());
        store.closeEkvSession(session);
    }

    testsupport::TestHome home;
};

TEST_F(PendingJob, IsNamedAfterTheBundleIdentifierInTheCaches) {
    // The path is built from home.root(), so it follows the test home rather than the user's real
    // folder.
    EXPECT_EQ(TallyInternal::pendingJobFile(), home.root() / "Library" / "Caches" / ".org.tolvane.Tolvane_tally.plist");
}

TEST_F(PendingJob, ASessionEndWithOnlyATerminateRecordWritesTheFile) {
    TallyInternal store;
    store.addTerminate(TLYTerminate("S1", kNow).attributes());
    // A clearing save (true) with only a terminate still writes the file, and it empties the
    // store's terminates.
    store.saveJobAndClean(true);
    store.waitForSaves();

    const ValueMap body = fileBody();
    ASSERT_EQ(body.size(), 1u);
    ASSERT_TRUE(body.contains("terminate"));
    EXPECT_EQ(body.find("terminate")->asArray().size(), 1u);
    EXPECT_TRUE(store.terminates().empty());
}

TEST_F(PendingJob, NothingCollectedWritesNoFile) {
    TallyInternal store;
    store.saveJobAndClean(true);
    store.waitForSaves();
    EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile()));
    // With nothing to write, jobToFile still reports success and creates no file.
    EXPECT_TRUE(store.jobToFile());
    EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile()));
}

TEST_F(PendingJob, RecordsSurviveTheRoundTripAndTheFileStaysUntilTheNextSave) {
    defaults().set("TLYAppVersion", currentVersion());
    TallyInternal before;
    collectOneOfEach(before, "S1");
    // The store's dictionary before saving, compared later with what a second store holds after
    // loading the file.
    const auto written = before.toDictionary(false);
    ASSERT_TRUE(written);
    const ValueArray launches = before.launches(), terminates = before.terminates(), events = before.events(),
                     errors = before.errors(), ekv = before.ekv();
    before.saveJobAndClean(true);
    before.waitForSaves();
    // The clearing save emptied the store, so it now has no dictionary to give.
    EXPECT_FALSE(before.toDictionary(false));

    const ValueMap savedBody = fileBody();
    TallyInternal after;
    // Loading leaves the file on disk, as the check below shows.
    after.loadJobFromFileAndInstance();
    // Until the store's records are written again, the file is their lasting copy.
    EXPECT_EQ(Value(fileBody()), Value(savedBody));
    EXPECT_EQ(after.launches(), launches);
    EXPECT_EQ(after.terminates(), terminates);
    EXPECT_EQ(after.events(), events);
    EXPECT_EQ(after.errors(), errors);
    EXPECT_EQ(after.ekv(), ekv);
    // The loaded store gives back the same dictionary, with all five kinds in its body.
    EXPECT_EQ(Value(*after.toDictionary(false)), Value(*written));
    EXPECT_EQ(written->find("body")->asMap().size(), 5u);

    // The next save replaces the file: each record once, not the file's and the store's.
    after.saveJobAndClean(true);
    after.waitForSaves();
    // If the save had merged the file's records with the store's, each would appear twice; the
    // body instead matches the one first written.
    EXPECT_EQ(Value(fileBody()), Value(savedBody));
}

TEST_F(PendingJob, ErrorRecordsFollowTheApplicationVersionOfTheCrash) {
    struct Case {
        const char* name;
        std::optional<std::string> crashedVersion;
        std::string versionOverride;
        bool fileErrorsRestored;
        bool memoryErrorKept;
        bool keyKept;
    };
    // Columns: the version recorded before the crash, the version passed to the load, whether the
    // file's errors come back, whether the error already in memory stays, and whether the version
    // key survives. A matching version, compared without case, restores the file's errors and
    // removes the key. Another version drops them but keeps the key. With no key at all, neither
    // error is kept.
    const Case cases[] = {
        {"same version", currentVersion(), "", true, true, false},
        {"same version, other case", "2.0-RC", "2.0-rc", true, true, false},
        {"other version", "0.9", "", false, true, true},
        {"no crash recorded", std::nullopt, "", false, false, false},
    };
    // Each case rewrites both the preference and the file, so no case depends on the one before.
    for (const Case& c : cases) {
        if (c.crashedVersion)
            defaults().set("TLYAppVersion", *c.crashedVersion);
        else
            defaults().remove("TLYAppVersion");
        const ValueMap fileError = TLYError("from the file", "S0", kNow).attributes();
        spit(TallyInternal::pendingJobFile(),
             *platform::PropertyList::serialize(
                 Value(ValueMap{{"body", ValueMap{{"error", ValueArray{fileError}},
                                                  {"launch", ValueArray{ValueMap{{"date", "d"}}}}}}})));
        const ValueMap memoryError = TLYError("in memory", "S1", kNow).attributes();
        TallyInternal store;
        store.addError(memoryError);

        store.loadJobFromFileAndInstance(c.versionOverride);

        ValueArray expected;
        if (c.memoryErrorKept) expected.push_back(memoryError);
        if (c.fileErrorsRestored) expected.push_back(fileError);
        EXPECT_EQ(store.errors(), expected) << c.name;
        // The file's launch loads in every case; only the error records depend on the version.
        EXPECT_EQ(store.launches().size(), 1u) << c.name;
        EXPECT_EQ(defaults().object("TLYAppVersion").has_value(), c.keyKept) << c.name;
        // Loading leaves the file in place whatever the version.
        EXPECT_TRUE(fs::exists(TallyInternal::pendingJobFile())) << c.name;
    }
}

TEST_F(PendingJob, ABrokenFileIsReadAsNoRecordsReplacedAtTheNextSaveAndLeavesMemoryAlone) {
    // A well-formed file, used as the baseline at the end and as the source of the truncated and
    // corrupted cases.
    const std::string valid = *platform::PropertyList::serialize(Value(
        ValueMap{{"body", ValueMap{{"launch", ValueArray{ValueMap{{"date", "2023-11-14"}, {"time", "22:13:20"}}}}}}}));
    auto plistOf = [](const Value& value) { return *platform::PropertyList::serialize(value); };
    // Every case must read as no records at all: empty bytes, plain text, half a file, a NUL-led
    // prefix whose length is given so the NUL is kept, an embedded NUL, a top level or body of the
    // wrong type, or records and attribute-event sessions of the wrong shape. One bad record, such
    // as the string among the errors beside an empty launch map, rejects the whole file.
    const std::string cases[] = {
        "", "not a property list at all", valid.substr(0, valid.size() / 2), std::string("\0\xFF\xFE<plist>", 10),
        // A NUL inside a string: never XML, and fatal to the property-list library.
        valid.substr(0, valid.find("2023")) + std::string("20\x01\0", 4) + valid.substr(valid.find("2023") + 4),
        plistOf(ValueArray{1, 2}), plistOf(ValueMap{{"body", "a string"}}),
        plistOf(ValueMap{{"body", ValueMap{{"launch", ValueArray{1, 2}}}}}),
        plistOf(ValueMap{{"body", ValueMap{{"event", ValueMap{{"tag", "open"}}}}}}),
        plistOf(ValueMap{{"body", ValueMap{{"launch", ValueArray{ValueMap{}}}, {"error", ValueArray{"text"}}}}}),
        plistOf(ValueMap{{"body", ValueMap{{"ekv", ValueArray{ValueMap{{"S1", "not a list"}}}}}}}),
        plistOf(ValueMap{{"body", ValueMap{{"ekv", ValueArray{ValueMap{{"S1", ValueArray{7}}}}}}}}),
        plistOf(ValueMap{{"body", ValueMap{{"ekv", ValueArray(1, Value(ValueArray{}))}}}}),  // a list, not a map
    };
    for (const std::string& bytes : cases) {
        defaults().set("TLYAppVersion", currentVersion());
        TallyInternal store;
        collectOneOfEach(store, "S1");
        const auto before = store.toDictionary(false);
        spit(TallyInternal::pendingJobFile(), bytes);

        // pendingJobFromBytes parses the bytes alone, without touching the store or the disk.
        EXPECT_TRUE(TallyInternal::pendingJobFromBytes(bytes).empty()) << bytes;
        store.loadJobFromFileAndInstance();

        // Loading a broken file leaves the store's records exactly as they were.
        EXPECT_EQ(Value(*store.toDictionary(false)), Value(*before)) << bytes;
        store.saveJobAndClean(true);
        store.waitForSaves();
        // The save replaces the broken bytes with the store's own body.
        EXPECT_EQ(Value(fileBody()), *before->find("body")) << bytes;
    }
    // The valid file the broken ones were cut from is read.
    EXPECT_FALSE(TallyInternal::pendingJobFromBytes(valid).empty());
}

TEST_F(PendingJob, SavesRacingLeaveOneWholeFile) {
    // Two stores stand for two processes of the user writing at the same moment.
    TallyInternal first, second;
    // Two hundred events per store make each file large enough that a write cut short or mixed
    // with the other store's would show.
    for (int i = 0; i < 200; ++i) {
        first.addEvent(TLYEvent("first", std::to_string(i), 1, "A", kNow).attributes());
        second.addEvent(TLYEvent("second", std::to_string(i), 1, "B", kNow).attributes());
    }
    const Value firstBody = first.toDictionary(false)->find("body")->asMap();
    const Value secondBody = second.toDictionary(false)->find("body")->asMap();
    // Forty saves interleaved from two stores; whichever lands last, the file must hold one
    // store's body whole.
    for (int round = 0; round < 20; ++round) {
        first.saveJobAndClean(false);
        second.saveJobAndClean(false);
    }
    first.waitForSaves();
    second.waitForSaves();
    const Value body = fileBody();
    EXPECT_TRUE(body == firstBody || body == secondBody);
}

TEST_F(PendingJob, AClearingSaveKeepsTheRecordsOfAnUnreadEarlierFile) {
    TallyInternal store;
    store.addLaunch(TLYLaunch("S1", kNow).attributes());
    store.saveJobAndClean(true);
    store.addTerminate(TLYTerminate("S1", kNow).attributes());
    // The second clearing save runs without the store having read the first file, and the file
    // ends with both the launch and the terminate, each once.
    store.saveJobAndClean(true);
    store.waitForSaves();
    const ValueMap body = fileBody();
    ASSERT_TRUE(body.contains("launch"));
    ASSERT_TRUE(body.contains("terminate"));
    EXPECT_EQ(body.find("launch")->asArray().size(), 1u);
    EXPECT_EQ(body.find("terminate")->asArray().size(), 1u);
}

TEST_F(PendingJob, AFailedWriteKeepsTheRecordsInMemory) {
    // A file where the caches folder should be: nothing can be written there.
    spit(home.root() / "Library" / "Caches", "in the way");
    // Any write into the caches folder must fail, because the folder's path is a plain file.
    TallyInternal store;
    store.addLaunch(TLYLaunch("S1", kNow).attributes());
    EXPECT_FALSE(store.jobToFile());
    store.saveJobAndClean(true);
    store.waitForSaves();
    // The failed clearing save leaves the launch in memory.
    EXPECT_EQ(store.launches().size(), 1u);
}

TEST_F(PendingJob, TheJobIsFilledFromTheStoreAndTheUploadedRecordsLeaveIt) {
    TallyInternal store;
    const ValueMap launch = TLYLaunch("S1", kNow).attributes();
    const ValueMap event = TLYEvent("open", std::nullopt, 1, "S1", kNow).attributes();
    const ValueMap ekv = TLYEkv("buy", std::nullopt, {{"item", "tea"}}, kNow).attributes();
    store.addLaunch(launch);
    store.addEvent(event);
    store.addEkv("S1", ekv);
    // The attribute event waits in the open session list until the job is filled.
    EXPECT_EQ(store.ekvSession().size(), 1u);

    store.fillJobDataFromInstance();
    const TLYJob job = store.job();
    EXPECT_EQ(job.launches, ValueArray{launch});
    EXPECT_EQ(job.events, ValueArray{event});
    // The job lists the session's attribute events as one map from session name to its records.
    EXPECT_EQ(job.ekv, (ValueArray{ValueMap{{"S1", ValueArray{ekv}}}}));
    EXPECT_TRUE(job.terminates.empty());
    // The session's attribute events moved into the attribute-event list; the store keeps everything.
    EXPECT_TRUE(store.ekvSession().empty());
    EXPECT_TRUE(store.currentEkvArray().empty());
    EXPECT_EQ(store.ekv(), job.ekv);
    EXPECT_EQ(store.launches(), ValueArray{launch});

    // Collected while the upload ran: stays after the upload succeeds.
    const ValueMap later = TLYLaunch("S2", kNow + 1).attributes();
    store.addLaunch(later);
    // Removes only the records the job holds, so the launch added after filling stays.
    store.removeInstanceDataInJobData();
    EXPECT_EQ(store.launches(), ValueArray{later});
    EXPECT_TRUE(store.events().empty());
    EXPECT_TRUE(store.ekv().empty());

    store.clearJobData();
    // After clearJobData the job has no task left.
    EXPECT_FALSE(store.job().hasTask());
}

TEST_F(PendingJob, OneUploadIsPreparedAtATimeAndAnEmptyJobGivesTheFlagBack) {
    TallyInternal store;
    std::vector<TLYJob> committed;
    auto commit = [&](const TLYJob& job) { committed.push_back(job); };
    // With nothing collected, no job begins, commit is not called, and the running flag stays off.
    EXPECT_FALSE(store.beginPerformJob(commit));  // nothing to send
    EXPECT_FALSE(store.uploadRunning());

    store.addLaunch(TLYLaunch("S1", kNow).attributes());
    EXPECT_TRUE(store.beginPerformJob(commit));
    EXPECT_TRUE(store.uploadRunning());
    // While one upload is under way, a second begin is refused and commit is not called again.
    EXPECT_FALSE(store.beginPerformJob(commit));  // one is under way
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0].launches.size(), 1u);

    store.removeInstanceDataInJobData(committed[0]);
    store.clearJobData();
    // The caller clears the running flag itself, after removing the uploaded records.
    store.setUploadRunning(false);
    EXPECT_TRUE(store.launches().empty());

    store.fillJobData();
    // fillJobData sets the running flag even though the store holds no records now.
    EXPECT_TRUE(store.uploadRunning());
}

TEST_F(PendingJob, ClearingTheStoreKeepsOpenTimedAttributeEvents) {
    TallyInternal store;
    collectOneOfEach(store, "S1");
    store.addEkv("S2", TLYEkv("buy", std::nullopt, {{"item", "tea"}}, kNow).attributes());
    store.pushEventBegin("openmenu", TLYEvent("open", "menu", 0, "S2", kNow));
    // Two begins under one key, one time unit apart.
    store.pushEventBegin("openmenu", TLYEvent("open", "menu", 0, "S2", kNow + 1));
    store.pushEkvBegin("buyorder", TLYEkv("buy", "order", {{"item", "tea"}}, kNow));

    // The most recent begin is taken first.
    EXPECT_EQ(store.popEventBegin("openmenu")->ts(), kNow + 1);
    // Taking the newest begin leaves the older one open.
    EXPECT_EQ(store.openEventCount(), 1u);

    // Clearing drops every record, the session's attribute events and the open timed events, but
    // keeps the open timed attribute event, which pops once and then is gone.
    store.clearInstanceData();
    EXPECT_FALSE(store.toDictionary(false));
    EXPECT_TRUE(store.ekvSession().empty());
    EXPECT_TRUE(store.currentEkvArray().empty());
    EXPECT_EQ(store.openEventCount(), 0u);
    EXPECT_EQ(store.openEkvCount(), 1u);
    EXPECT_TRUE(store.popEkvBegin("buyorder").has_value());
    EXPECT_FALSE(store.popEkvBegin("buyorder").has_value());
}

TEST_F(PendingJob, OnlyTheNewestRecordsOfEachKindAreKept) {
    constexpr std::size_t limit = TallyInternal::kMaxPendingRecords;
    defaults().set("TLYAppVersion", currentVersion());
    // Per kind: launches 500 over the limit, events 200 over, errors 1 over, and terminates 1
    // under, so they are all kept.
    const ValueArray launches = numbered(limit + 500), events = numbered(limit + 200), terminates = numbered(limit - 1),
                     errors = numbered(limit + 1);
    // Attribute events of three sessions, the newest last: 1,800 in all.
    const ValueArray first = numbered(600), second = numbered(600, 600), third = numbered(600, 1200);
    writePendingJob(
        ValueMap{{"launch", launches},
                 {"event", events},
                 {"terminate", terminates},
                 {"error", errors},
                 {"ekv", ValueArray{ValueMap{{"S1", first}}, ValueMap{{"S2", second}}, ValueMap{{"S3", third}}}}});
    TallyInternal store;
    store.loadJobFromFileAndInstance();

    // Only the newest limit launches remain, starting at index 500.
    EXPECT_EQ(store.launches(), lastOf(launches, limit));
    EXPECT_EQ(store.events(), lastOf(events, limit));
    EXPECT_EQ(store.terminates(), terminates);
    EXPECT_EQ(store.errors(), lastOf(errors, limit));
    // Attribute events count across sessions: 1,800 against a limit that the later log test reads
    // as 1000. S1's 600 are all dropped, S2 keeps its newest 400 and S3 keeps all 600.
    EXPECT_EQ(store.ekv(), (ValueArray{ValueMap{{"S2", lastOf(second, 400)}}, ValueMap{{"S3", third}}}));

    // Records collected since push the oldest out of the file too.
    const ValueArray later = numbered(5, 5000);
    // Five newer launches go at the end of the capped list.
    for (const Value& launch : later) store.addLaunch(launch.asMap());
    store.saveJobAndClean(true);
    store.waitForSaves();
    const ValueMap body = fileBody();
    ASSERT_TRUE(body.contains("launch"));
    const ValueArray saved = body.find("launch")->asArray();
    ASSERT_EQ(saved.size(), limit);
    EXPECT_EQ(lastOf(saved, 5), later);
    // The five new launches push five more old ones out, so the file now starts at index 500 + 5.
    EXPECT_EQ(saved.front(), launches[505]);
}

TEST_F(PendingJob, RecordsThatCannotBeWrittenAsJsonAreLeftOut) {
    // A date and raw bytes are property-list values that have no JSON form.
    const Value date = platform::Date{1700000000};
    const Value bytes = platform::Data{0xde, 0xad};
    const ValueMap good = TLYLaunch("S1", kNow).attributes();
    struct Case {
        const char* name;
        ValueMap body;
        ValueMap kept;
    };
    // A record holding a date or bytes at any depth is left out, and the rest are kept. A session
    // left with no records disappears, and so does a kind with none left, like the terminate here.
    const Case cases[] = {
        {"a date in a launch",
         {{"launch", ValueArray{good, ValueMap{{"date", date}}}}},
         {{"launch", ValueArray{good}}}},
        {"bytes deep in an event",
         {{"event", ValueArray{ValueMap{{"tag", ValueArray{ValueMap{{"x", bytes}}}}}, good}}},
         {{"event", ValueArray{good}}}},
        {"a date in one attribute event of a session",
         {{"ekv", ValueArray{ValueMap{{"S1", ValueArray{good, ValueMap{{"at", date}}}}}}}},
         {{"ekv", ValueArray{ValueMap{{"S1", ValueArray{good}}}}}}},
        {"a session of nothing but bytes",
         {{"ekv", ValueArray{ValueMap{{"S1", ValueArray{ValueMap{{"b", bytes}}}}}, ValueMap{{"S2", ValueArray{good}}}}},
          {"terminate", ValueArray{ValueMap{{"b", bytes}}}}},
         {{"ekv", ValueArray{ValueMap{{"S2", ValueArray{good}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writePendingJob(c.body);
        TallyInternal store;
        store.loadJobFromFileAndInstance();
        // Compares the store's body after loading with the records each case expects to be kept.
        EXPECT_EQ(Value(store.toDictionary(false).value_or(ValueMap()).find("body")->asMap()), Value(c.kept));
    }
}

TEST_F(PendingJob, AFileOverTheLimitIsNotRead) {
    constexpr std::uintmax_t limit = TallyInternal::kMaxPendingJobFileBytes;
    // One launch whose text fills the file to the size wanted.
    auto fileOf = [](std::uintmax_t size) {
        // Worked size: if the serialized file with a single '#' is 200 bytes and 1000 are wanted,
        // '#' becomes 801 'a's and 199 + 801 = 1000.
        std::string xml = *platform::PropertyList::serialize(
            Value(ValueMap{{"body", ValueMap{{"launch", ValueArray{ValueMap{{"pad", "#"}}}}}}}));
        const std::size_t at = xml.find('#');
        xml.replace(at, 1, std::string(size - (xml.size() - 1), 'a'));
        return xml;
    };
    // A file of exactly the limit is read; one byte more and it is ignored.
    const std::pair<std::uintmax_t, bool> cases[] = {{limit, true}, {limit + 1, false}};
    for (const auto& [size, read] : cases) {
        SCOPED_TRACE(size);
        spit(TallyInternal::pendingJobFile(), fileOf(size));
        // Confirms the padding hit the wanted size exactly.
        ASSERT_EQ(fs::file_size(TallyInternal::pendingJobFile()), size);
        TallyInternal store;
        store.loadJobFromFileAndInstance();
        EXPECT_EQ(store.launches().size(), read ? 1u : 0u);

        // The next save puts the store's records in its place.
        store.clearInstanceData();
        store.addEvent(TLYEvent("open", "menu", 1, "S1", kNow).attributes());
        store.saveJobAndClean(true);
        store.waitForSaves();
        // In both cases the old file is replaced by the store's body.
        EXPECT_EQ(Value(fileBody()),
                  Value(ValueMap{{"event", ValueArray{TLYEvent("open", "menu", 1, "S1", kNow).attributes()}}}));
    }
}

TEST_F(PendingJob, TheLogSaysHowManyRecordsWereDropped) {
    // The limit plus 200 launches, plus one dated launch at the end: that one is dropped as having
    // no JSON form, which leaves 200 over the limit to drop by age.
    ValueArray launches = numbered(TallyInternal::kMaxPendingRecords + 200);
    launches.emplace_back(ValueMap{{"date", platform::Date{1700000000}}});
    writePendingJob(ValueMap{{"launch", launches}});
    const fs::path errors = home.root() / "child.log";
    // Runs in a child process with logging on and its standard error captured in child.log; the
    // child must exit with 0.
    const int status = waitFor(spawnChild({"start"}, errors, true));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string log = slurp(errors);
    EXPECT_NE(log.find("analytics: 1 pending records dropped: they cannot be written as JSON"), std::string::npos)
        << log;
    EXPECT_NE(log.find("analytics: 200 pending records dropped: only the newest 1000 of each kind are kept"),
              std::string::npos)
        << log;
}

TEST_F(PendingJob, AKillAfterTheSessionStartReadTheFileLosesNothing) {
    const ValueMap body{{"launch", numbered(20)}, {"event", numbered(30)}};
    writePendingJob(body);
    const fs::path ready = home.root() / "ready";
    // The child is expected to create the ready file once its session start has read the pending
    // file.
    const pid_t child = spawnChild({"start", ready.string()});
    ASSERT_GT(child, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // started is taken before the kill so the child is always killed and reaped, even when it
    // never got ready and the assertion below ends the test.
    const bool started = fs::exists(ready);
    ::kill(child, SIGKILL);
    const int status = waitFor(child);
    ASSERT_TRUE(started);
    // The child must have died from the kill rather than exiting on its own.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // The kill leaves the file's records exactly as written.
    EXPECT_EQ(Value(fileBody()), Value(body));
}

TEST_F(PendingJob, KillsAtRandomMomentsOfSessionsLoseNothingAlreadyOnDisk) {
    // 15 children of at most 40 sessions, one event each: the file never
    // reaches the limit, so no record may ever leave it.
    const ValueArray seeded = numbered(100);
    // One hundred seeded events that must survive every round.
    writePendingJob(ValueMap{{"event", seeded}});
    // A fixed seed makes the kill delays repeat from run to run.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> delay(0, 40);
    std::size_t before = seeded.size();
    int killed = 0;
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = spawnChild({"sessions", "40"});
        ASSERT_GT(child, 0);
        // Kills after 0 to 40 ms; a child that already finished is reaped but not counted as
        // killed.
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(child, SIGKILL);
        const int status = waitFor(child);
        if (WIFSIGNALED(status)) ++killed;

        const auto plist = platform::PropertyList::read(TallyInternal::pendingJobFile());
        // After every kill the file must still exist and parse.
        ASSERT_TRUE(plist) << "the file is gone or broken";
        const ValueMap body = fileBody();
        const Value* events = body.find("event");
        ASSERT_TRUE(events);
        const ValueArray& list = events->asArray();
        // There are never fewer events than after the round before.
        ASSERT_GE(list.size(), before);
        // The seeded hundred stay first and in their order.
        EXPECT_EQ(ValueArray(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(seeded.size())), seeded);
        // Each record once.
        std::set<std::string> seen;
        // Serialized forms make duplicate records collide in the set.
        for (const Value& event : list) seen.insert(*platform::PropertyList::serialize(event));
        EXPECT_EQ(seen.size(), list.size());
        before = list.size();
    }
    // At least one of the 15 children must really die mid-run, or the rounds tested no kill at
    // all.
    EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace tolvane::analytics
