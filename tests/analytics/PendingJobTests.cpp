#include <fstream>
#include <string>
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

namespace tolvane::analytics {
namespace {

namespace fs = std::filesystem;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

constexpr double kNow = 1700000000.5;

void spit(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// The body of the pending-job file, read as a plain property list.
ValueMap fileBody() {
    const auto plist = platform::PropertyList::read(TallyInternal::pendingJobFile());
    if (!plist || !plist->isMap()) return {};
    const Value* body = plist->asMap().find("body");
    return body && body->isMap() ? body->asMap() : ValueMap();
}

class PendingJob : public ::testing::Test {
protected:
    platform::Preferences& defaults() { return platform::Preferences::standard(); }
    std::string currentVersion() { return TLYUtil::appVersionString(); }

    // One record of every kind, as a session end leaves them.
    void collectOneOfEach(TallyInternal& store, const std::string& session) {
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
    EXPECT_EQ(TallyInternal::pendingJobFile(), home.root() / "Library" / "Caches" / ".org.tolvane.Tolvane_tally.plist");
}

TEST_F(PendingJob, ASessionEndWithOnlyATerminateRecordWritesTheFile) {
    TallyInternal store;
    store.addTerminate(TLYTerminate("S1", kNow).attributes());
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
    EXPECT_TRUE(store.jobToFile());
    EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile()));
}

TEST_F(PendingJob, RecordsSurviveTheRoundTripAndTheFileIsDeleted) {
    defaults().set("TLYAppVersion", currentVersion());
    TallyInternal before;
    collectOneOfEach(before, "S1");
    const auto written = before.toDictionary(false);
    ASSERT_TRUE(written);
    const ValueArray launches = before.launches(), terminates = before.terminates(), events = before.events(),
                     errors = before.errors(), ekv = before.ekv();
    before.saveJobAndClean(true);
    before.waitForSaves();
    EXPECT_FALSE(before.toDictionary(false));

    TallyInternal after;
    after.loadJobFromFileAndInstance();
    EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile()));
    EXPECT_EQ(after.launches(), launches);
    EXPECT_EQ(after.terminates(), terminates);
    EXPECT_EQ(after.events(), events);
    EXPECT_EQ(after.errors(), errors);
    EXPECT_EQ(after.ekv(), ekv);
    EXPECT_EQ(Value(*after.toDictionary(false)), Value(*written));
    EXPECT_EQ(written->find("body")->asMap().size(), 5u);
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
    const Case cases[] = {
        {"same version", currentVersion(), "", true, true, false},
        {"same version, other case", "2.0-RC", "2.0-rc", true, true, false},
        {"other version", "0.9", "", false, true, true},
        {"no crash recorded", std::nullopt, "", false, false, false},
    };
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
        EXPECT_EQ(store.launches().size(), 1u) << c.name;
        EXPECT_EQ(defaults().object("TLYAppVersion").has_value(), c.keyKept) << c.name;
        EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile())) << c.name;
    }
}

TEST_F(PendingJob, ABrokenFileIsReadAsNoRecordsDeletedAndLeavesMemoryAlone) {
    const std::string valid = *platform::PropertyList::serialize(Value(
        ValueMap{{"body", ValueMap{{"launch", ValueArray{ValueMap{{"date", "2023-11-14"}, {"time", "22:13:20"}}}}}}}));
    auto plistOf = [](const Value& value) { return *platform::PropertyList::serialize(value); };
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

        EXPECT_TRUE(TallyInternal::pendingJobFromBytes(bytes).empty()) << bytes;
        store.loadJobFromFileAndInstance();

        EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile())) << bytes;
        EXPECT_EQ(Value(*store.toDictionary(false)), Value(*before)) << bytes;
    }
    // The valid file the broken ones were cut from is read.
    EXPECT_FALSE(TallyInternal::pendingJobFromBytes(valid).empty());
}

TEST_F(PendingJob, SavesRacingLeaveOneWholeFile) {
    // Two stores stand for two processes of the user writing at the same moment.
    TallyInternal first, second;
    for (int i = 0; i < 200; ++i) {
        first.addEvent(TLYEvent("first", std::to_string(i), 1, "A", kNow).attributes());
        second.addEvent(TLYEvent("second", std::to_string(i), 1, "B", kNow).attributes());
    }
    const Value firstBody = first.toDictionary(false)->find("body")->asMap();
    const Value secondBody = second.toDictionary(false)->find("body")->asMap();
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
    TallyInternal store;
    store.addLaunch(TLYLaunch("S1", kNow).attributes());
    EXPECT_FALSE(store.jobToFile());
    store.saveJobAndClean(true);
    store.waitForSaves();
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
    EXPECT_EQ(store.ekvSession().size(), 1u);

    store.fillJobDataFromInstance();
    const TLYJob job = store.job();
    EXPECT_EQ(job.launches, ValueArray{launch});
    EXPECT_EQ(job.events, ValueArray{event});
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
    store.removeInstanceDataInJobData();
    EXPECT_EQ(store.launches(), ValueArray{later});
    EXPECT_TRUE(store.events().empty());
    EXPECT_TRUE(store.ekv().empty());

    store.clearJobData();
    EXPECT_FALSE(store.job().hasTask());
}

TEST_F(PendingJob, OneUploadIsPreparedAtATimeAndAnEmptyJobGivesTheFlagBack) {
    TallyInternal store;
    std::vector<TLYJob> committed;
    auto commit = [&](const TLYJob& job) { committed.push_back(job); };
    EXPECT_FALSE(store.beginPerformJob(commit));  // nothing to send
    EXPECT_FALSE(store.uploadRunning());

    store.addLaunch(TLYLaunch("S1", kNow).attributes());
    EXPECT_TRUE(store.beginPerformJob(commit));
    EXPECT_TRUE(store.uploadRunning());
    EXPECT_FALSE(store.beginPerformJob(commit));  // one is under way
    ASSERT_EQ(committed.size(), 1u);
    EXPECT_EQ(committed[0].launches.size(), 1u);

    store.removeInstanceDataInJobData(committed[0]);
    store.clearJobData();
    store.setUploadRunning(false);
    EXPECT_TRUE(store.launches().empty());

    store.fillJobData();
    EXPECT_TRUE(store.uploadRunning());
}

TEST_F(PendingJob, ClearingTheStoreKeepsOpenTimedAttributeEvents) {
    TallyInternal store;
    collectOneOfEach(store, "S1");
    store.addEkv("S2", TLYEkv("buy", std::nullopt, {{"item", "tea"}}, kNow).attributes());
    store.pushEventBegin("openmenu", TLYEvent("open", "menu", 0, "S2", kNow));
    store.pushEventBegin("openmenu", TLYEvent("open", "menu", 0, "S2", kNow + 1));
    store.pushEkvBegin("buyorder", TLYEkv("buy", "order", {{"item", "tea"}}, kNow));

    // The most recent begin is taken first.
    EXPECT_EQ(store.popEventBegin("openmenu")->ts(), kNow + 1);
    EXPECT_EQ(store.openEventCount(), 1u);

    store.clearInstanceData();
    EXPECT_FALSE(store.toDictionary(false));
    EXPECT_TRUE(store.ekvSession().empty());
    EXPECT_TRUE(store.currentEkvArray().empty());
    EXPECT_EQ(store.openEventCount(), 0u);
    EXPECT_EQ(store.openEkvCount(), 1u);
    EXPECT_TRUE(store.popEkvBegin("buyorder").has_value());
    EXPECT_FALSE(store.popEkvBegin("buyorder").has_value());
}

}  // namespace
}  // namespace tolvane::analytics
