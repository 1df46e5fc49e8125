/*
 * Drives the Tally analytics client end to end against a real local HTTP service and a temporary
 * home. The tests cover policy mapping, session records, event limits, upload timing under each
 * policy, and how the pending-job file holds what was not sent. Each test gets a fresh Client
 * fixture whose Tally reads a clock shifted by offset, reports WiFi access and listens to the
 * fixture's own notification center. Tests therefore drive sessions by posting activation,
 * resignation and termination, then waiting until the client is idle. Service records the decoded
 * JSON document of each upload, and bodyList and pendingList pull one kind of record from an
 * upload or from the pending-job file. Emptying TALLY_PRIMARY_HOST keeps uploads from leaving, so
 * whatever a session produced can then only show up in that file.
 */
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "analytics/TLYUtil.h"
#include "analytics/TLYWarning.h"
#include "analytics/Tally.h"
#include "analytics/TallyInternal.h"
#include "platform/NotificationCenter.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "support/EnvironmentScope.h"
#include "support/LocalServer.h"
#include "support/PercentDecoding.h"
#include "support/SilentServer.h"
#include "support/TestHome.h"

namespace tolvane::analytics {
namespace {

namespace fs = std::filesystem;
using platform::NotificationCenter;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

// The app key passed at start; once started, appKey() must answer this value even while a delegate
// offers another.
constexpr const char* kKey = "0123456789abcdef01234567";

// A real HTTP service on 127.0.0.1 answering every POST with one text and
// remembering the JSON document of each upload.
class Service {
public:
    // The default answer is the text the client takes as success. The refusing service answers the
    // same JSON without the space after the colon and expects a failure, so the exact spelling of
    // this answer matters.
    explicit Service(std::string answer = R"({"success": "ok"})") : answer_(std::move(answer)) {
        // Registered before start(). The handler runs on the server's threads, so every touch of
        // the recorded vectors holds mutex_.
        local_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            paths_.push_back(request.path);
            const std::string prefix = "content=";
            std::string json;
            // Uploads arrive as content=<percent-encoded JSON>, and rfind at position 0 tests for
            // the prefix. A body without it leaves json empty, which does not parse, so an empty
            // map is recorded and every POST still adds exactly one document.
            if (request.body.rfind(prefix, 0) == 0)
                json = testsupport::percentDecoded(request.body.substr(prefix.size()));
            const auto parsed = TLYUtil::JSONValue(json);
            documents_.push_back(parsed && parsed->isMap() ? parsed->asMap() : ValueMap());
            response.set_content(answer_, "text/plain");
        });
        local_.start();
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    std::string host() const { return local_.host(); }
    // Answers a copy taken under the lock, so a test can index it while the server thread keeps
    // appending.
    std::vector<ValueMap> documents() const {
        std::lock_guard lock(mutex_);
        return documents_;
    }

private:
    mutable std::mutex mutex_;
    std::string answer_;
    std::vector<std::string> paths_;
    std::vector<ValueMap> documents_;

    // Last, so that the server stops before the state its routes read goes.

    tolvane::testsupport::LocalServer local_;
};

using testsupport::EnvironmentScope;

// Wall-clock seconds since the epoch as a double; the fixture's clock adds offset to it.
double systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The records of one kind in an upload document's body.
ValueArray bodyList(const ValueMap& document, std::string_view kind) {
    // Any missing or mistyped level gives an empty array, so a count assertion fails on the count
    // instead of dereferencing null.
    const Value* body = document.find("body");
    const Value* list = body && body->isMap() ? body->asMap().find(kind) : nullptr;
    return list && list->isArray() ? list->asArray() : ValueArray();
}

// The records of one kind in the pending-job file.
ValueArray pendingList(std::string_view kind) {
    // A missing or unreadable file counts as no records, which is how tests see that nothing is
    // pending.
    const auto plist = platform::PropertyList::read(TallyInternal::pendingJobFile());
    if (!plist || !plist->isMap()) return {};
    return bodyList(plist->asMap(), kind);
}

// Tells an absent key ("<absent>") from a value that is not text ("<not text>"), so a count-only
// event, which has no label, can be asserted exactly.
std::string text(const Value& record, std::string_view key) {
    const Value* value = record.isMap() ? record.asMap().find(key) : nullptr;
    return value ? value->stringOr("<not text>") : std::string("<absent>");
}

// Answers -1 for an absent or non-numeric value; the event tests expect -1 for du on events given
// no duration.
double number(const Value& record, std::string_view key) {
    const Value* value = record.isMap() ? record.asMap().find(key) : nullptr;
    return value && value->isNumber() ? value->asNumber().toDouble() : -1;
}

// Members are built in declaration order, so home, environment, primary, center and offset all
// exist before tally's initializer calls surroundings(), which captures center and offset. Being
// last, tally is also destroyed first, before the service it uploads to.
class Client : public ::testing::Test {
protected:
    Client() {
        // Runs after tally is built but before any start. With TALLY_APPKEY unset, the key comes
        // only from start or a delegate, and an empty fallback host leaves the named primary as
        // the only receiver.
        environment.set("TALLY_APPKEY", std::nullopt);
        environment.set("TALLY_PRIMARY_HOST", primary.host());
        environment.set("TALLY_FALLBACK_HOST", "");
        // Collects every warning line; warningsMutex guards the vector in case the listener is
        // called off the test thread.
        TLYWarning::setListener([this](std::string_view line) {
            std::lock_guard lock(warningsMutex);
            warnings.emplace_back(line);
        });
    }
    // The listener captures this, so it is cleared before the fixture's members go.
    ~Client() override { TLYWarning::setListener({}); }

    // The client's view of the world: a shifted clock, an access string (WiFi counts as online, an
    // empty one as offline), this fixture's notification center, and crash handlers turned off.
    Tally::Environment surroundings() {
        Tally::Environment result;
        // Reads offset on every call, so advance() moves the client's time without sleeping.
        result.clock = [this] { return systemNow() + offset.load(); };
        result.access = [] { return std::string("WiFi"); };
        result.center = &center;
        result.crashHandlers = false;
        return result;
    }

    // Moves the client's clock; uploads stamp "lastPostInterval" by the real clock.
    void advance(double seconds) { offset.store(offset.load() + seconds); }

    // Each helper waits until the client is idle, so the next assertion sees the work the call
    // queued.
    void start(ReportPolicy policy) {
        tally.startWithAppkey(kKey, policy, "Web");
        tally.waitUntilIdle();
    }
    void activate() {
        center.post(NotificationCenter::activation);
        tally.waitUntilIdle();
    }
    void resign() {
        center.post(NotificationCenter::resignation);
        tally.waitUntilIdle();
    }

    testsupport::TestHome home;
    EnvironmentScope environment;
    Service primary;
    NotificationCenter center;
    // Atomic because the clock lambda may read it off the test thread while the test thread writes
    // it.
    std::atomic<double> offset{0};
    std::mutex warningsMutex;
    std::vector<std::string> warnings;
    Tally tally{surroundings()};
};

// 99 lies outside the enum and is cast anyway. The table expects 4, 6 and 7 to give DailyAtLaunch,
// AfterInterval and AtSessionEnd, and every other value, 99 included, to give AtLaunch.
TEST_F(Client, ReportPoliciesMapToUploadPolicies) {
    const std::pair<int, UploadPolicy> cases[] = {
        {0, UploadPolicy::AtLaunch},      {1, UploadPolicy::AtLaunch},      {2, UploadPolicy::AtLaunch},
        {3, UploadPolicy::AtLaunch},      {4, UploadPolicy::DailyAtLaunch}, {5, UploadPolicy::AtLaunch},
        {6, UploadPolicy::AfterInterval}, {7, UploadPolicy::AtSessionEnd},  {8, UploadPolicy::AtLaunch},
        {99, UploadPolicy::AtLaunch},
    };
    for (const auto& [given, upload] : cases) {
        tally.setReportPolicy(static_cast<ReportPolicy>(given));
        EXPECT_EQ(tally.uploadPolicy(), upload) << given;
    }
}

TEST_F(Client, AStoredPolicyOfTheServiceOverridesTheOneGivenAtStart) {
    // Stands for a policy stored earlier. At start it beats the AfterInterval given, so 4 yields
    // DailyAtLaunch.
    platform::Preferences::standard().set("report_policy", Value(4.0));
    start(ReportPolicy::AfterInterval);
    EXPECT_EQ(tally.uploadPolicy(), UploadPolicy::DailyAtLaunch);
}

TEST_F(Client, TheSendIntervalStaysWithinItsRange) {
    // Out-of-range values reset to 10 rather than to the nearer bound: 5 and 100000 both give 10,
    // while 10, 60 and 86400 are kept as given.
    const std::pair<double, double> cases[] = {{5, 10}, {100000, 10}, {10, 10}, {60, 60}, {86400, 86400}};
    for (const auto& [given, kept] : cases) {
        tally.setLogSendInterval(given);
        EXPECT_EQ(tally.logSendInterval(), kept) << given;
    }
}

TEST_F(Client, KeyAndChannelFallBackToTheDelegateThenToDefaults) {
    // Before start and without a delegate, the key reads as empty and the channel as its default.
    // A delegate then supplies both, and start's own arguments win over the delegate.
    EXPECT_EQ(tally.appKey(), "");
    EXPECT_EQ(tally.channelId(), "App Store");
    TallyDelegate delegate;
    delegate.appKey = [] { return std::string("fedcba9876543210fedcba98"); };
    delegate.channelId = [] { return std::string("Shop"); };
    tally.setDelegate(&delegate);
    EXPECT_EQ(tally.appKey(), "fedcba9876543210fedcba98");
    EXPECT_EQ(tally.channelId(), "Shop");
    start(ReportPolicy::AtLaunch);
    EXPECT_EQ(tally.appKey(), kKey);
    EXPECT_EQ(tally.channelId(), "Web");
    // The delegate is a local, so the client must drop its pointer before the test returns.
    tally.setDelegate(nullptr);
}

TEST_F(Client, ASessionLeavesLaunchAndTerminateInThePendingJobFile) {
    environment.set("TALLY_PRIMARY_HOST", "");  // nothing may leave
    start(ReportPolicy::AfterInterval);
    activate();
    const auto session = tally.sessionId();
    ASSERT_TRUE(session);
    // A session identifier is 32 characters long, and the session's launch record in the store
    // carries it.
    EXPECT_EQ(session->size(), 32u);
    ASSERT_EQ(tally.store().launches().size(), 1u);
    EXPECT_EQ(text(tally.store().launches()[0], "session_id"), *session);

    tally.event("open");
    resign();
    // Resignation ends the session and moves every record out of memory into the file; with no
    // host, the service sees nothing.
    EXPECT_FALSE(tally.sessionId());
    EXPECT_TRUE(tally.store().launches().empty());
    EXPECT_TRUE(tally.store().terminates().empty());
    ASSERT_EQ(pendingList("launch").size(), 1u);
    ASSERT_EQ(pendingList("terminate").size(), 1u);
    ASSERT_EQ(pendingList("event").size(), 1u);
    EXPECT_EQ(text(pendingList("terminate")[0], "session_id"), *session);
    EXPECT_TRUE(primary.documents().empty());

    // A second resignation (termination after it) ends nothing more.
    center.post(NotificationCenter::termination);
    // The terminate count stays at one: a termination after a resignation adds no second end
    // record.
    tally.waitUntilIdle();
    EXPECT_EQ(pendingList("terminate").size(), 1u);

    // The next session reads the file back and starts with a new identifier.
    advance(2);
    activate();
    // The file stays, the lasting copy of what it held, until the next save.
    EXPECT_EQ(pendingList("launch").size(), 1u);
    // The store now holds the read-back launch plus the new session's own, and the earlier
    // terminate.
    EXPECT_EQ(tally.store().launches().size(), 2u);
    EXPECT_EQ(tally.store().terminates().size(), 1u);
    EXPECT_NE(tally.sessionId(), session);

    // That save replaces it: every record once.
    resign();
    // Two launches and two terminates but still one event: the file is rewritten from the store as
    // a whole, not appended to.
    EXPECT_EQ(pendingList("launch").size(), 2u);
    EXPECT_EQ(pendingList("terminate").size(), 2u);
    EXPECT_EQ(pendingList("event").size(), 1u);
}

TEST_F(Client, ASessionOverTwoHoursIsRecordedAsSixtySeconds) {
    environment.set("TALLY_PRIMARY_HOST", "");
    // Durations are cut to whole seconds (0.4 gives 0, 42.9 gives 42) and kept up to 7200; any
    // session longer than two hours is written as 60.
    const std::pair<double, double> cases[] = {{0.4, 0}, {42.9, 42}, {7200, 7200}, {7201, 60}, {90000, 60}};
    start(ReportPolicy::AtLaunch);
    // One started client runs every case. Each pass is a full session, and the last terminate in
    // the file belongs to it.
    for (const auto& [length, recorded] : cases) {
        activate();
        advance(length);
        resign();
        const ValueArray terminates = pendingList("terminate");
        ASSERT_FALSE(terminates.empty());
        EXPECT_EQ(number(terminates.back(), "duration"), recorded) << length;
    }
}

TEST_F(Client, PageViewsAndLocationGoIntoTheTerminateRecord) {
    environment.set("TALLY_PRIMARY_HOST", "");
    start(ReportPolicy::AtLaunch);
    activate();
    tally.beginLogPageView("Main");
    advance(3.7);
    tally.endLogPageView("Main");
    // None of these reach the record: an end for a page never begun, a page logged with zero
    // duration, and a begin with an empty name.
    tally.endLogPageView("Never begun");
    tally.logPageView("Short", 0);
    tally.beginLogPageView("");
    tally.setLatitude(31.2, 0);  // refused: both must be known
    tally.setLatitude(31.25, 121.5);
    resign();

    const ValueArray terminates = pendingList("terminate");
    ASSERT_EQ(terminates.size(), 1u);
    const ValueMap& record = terminates[0].asMap();
    ASSERT_NE(record.find("activities"), nullptr);
    const ValueArray& activities = record.find("activities")->asArray();
    ASSERT_EQ(activities.size(), 1u);
    // Each activity is a [name, seconds] pair.
    EXPECT_EQ(activities[0].asArray()[0].asString(), "Main");
    // Whole seconds of each stamp: 3 or 4 depending on where the fraction falls.
    const double seconds = activities[0].asArray()[1].asNumber().toDouble();
    // With a 3.7 s gap, a begin at 100.2 and an end at 103.9 give 103 − 100 = 3, while a begin at
    // 100.5 and an end at 104.2 give 104 − 100 = 4.
    EXPECT_TRUE(seconds == 3 || seconds == 4) << seconds;
    EXPECT_EQ(number(record, "lat"), 31.25);
    EXPECT_EQ(number(record, "lng"), 121.5);
    EXPECT_GT(number(record, "gps_time"), 0);
    // Finishing the session empties the page-view list.
    EXPECT_TRUE(tally.pageViews().empty());

    // The location was used up.
    activate();
    resign();
    // The second session's terminate has no lat: the location went out with the first one.
    EXPECT_EQ(pendingList("terminate").back().asMap().find("lat"), nullptr);
}

TEST_F(Client, EventsReachTheStoreWithLabelCountAndDuration) {
    struct Case {
        std::function<void(Tally&)> call;
        std::string label;
        double acc;
        double du;
    };
    // Given no label, the label is the event id, except for a count-only call, which leaves it
    // absent. acc defaults to 1, and du stays absent (-1) unless a duration is given.
    const Case cases[] = {
        {[](Tally& t) { t.event("e"); }, "e", 1, -1},
        {[](Tally& t) { t.event("e", std::string("menu")); }, "menu", 1, -1},
        {[](Tally& t) { t.event("e", 5); }, "<absent>", 5, -1},
        {[](Tally& t) { t.event("e", std::string("menu"), 3); }, "menu", 3, -1},
        {[](Tally& t) { t.eventDurations("e", 1500); }, "e", 1, 1500},
        {[](Tally& t) { t.eventLabelDurations("e", "menu", 250); }, "menu", 1, 250},
    };
    start(ReportPolicy::AtLaunch);
    activate();
    for (const Case& c : cases) {
        c.call(tally);
        const ValueArray events = tally.store().events();
        ASSERT_FALSE(events.empty());
        const Value& record = events.back();
        EXPECT_EQ(text(record, "tag"), "e");
        EXPECT_EQ(text(record, "label"), c.label);
        EXPECT_EQ(number(record, "acc"), c.acc);
        EXPECT_EQ(number(record, "du"), c.du);
        // Events made within a session carry its identifier.
        EXPECT_EQ(text(record, "session_id"), tally.sessionId().value_or("none"));
    }
    EXPECT_EQ(tally.store().events().size(), std::size(cases));
}

TEST_F(Client, EventIdentifiersAreLimitedTo128Bytes) {
    // 42 a's and 86 b's make exactly 128 bytes and pass. The empty and whitespace-only ids are
    // under the limit yet are refused with the same over-length warning.
    const std::pair<std::string, bool> cases[] = {
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {std::string(42, 'a') + std::string(86, 'b'), true},
        {"", false},
        {" \t ", false},
    };
    for (const auto& [id, accepted] : cases) {
        const std::size_t before = tally.store().events().size();
        warnings.clear();
        tally.event(id);
        EXPECT_EQ(tally.store().events().size(), before + (accepted ? 1 : 0)) << id;
        if (accepted) {
            EXPECT_TRUE(warnings.empty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], "(Warning) Tally event_id (" + id + ") max bytes length > 128");
        }
    }
}

TEST_F(Client, LongLabelsAreCutWithAWarning) {
    // A 256-byte label is taken silently; a longer one is cut to 256 bytes with one warning.
    tally.event("e", std::string(256, 'x'));
    EXPECT_TRUE(warnings.empty());
    tally.event("e", std::string(300, 'x'));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(text(tally.store().events().back(), "label").size(), 256u);
}

TEST_F(Client, TimedEventsOverSixHoursAreDropped) {
    // The limit is six hours, 21600 s: an event open for 21599.5 s is kept and one open exactly
    // 21600 s is dropped. In every case the end clears the open entry.
    const std::pair<double, bool> cases[] = {{0.25, true}, {21599.5, true}, {21600, false}, {30000, false}};
    for (const auto& [open, kept] : cases) {
        const std::size_t before = tally.store().events().size();
        tally.beginEvent("load");
        advance(open);
        tally.endEvent("load");
        EXPECT_EQ(tally.store().events().size(), before + (kept ? 1 : 0)) << open;
        EXPECT_EQ(tally.store().openEventCount(), 0u);
        if (kept) {
            // du is in milliseconds; the 2 ms margin covers real time passing between the calls.
            EXPECT_NEAR(number(tally.store().events().back(), "du"), open * 1000, 2);
        }
    }
}

TEST_F(Client, AnEndClosesTheMostRecentBeginOfTheSameLabel) {
    // Two begins with the same id and label both stay open. The end closes the later one, so the
    // record shows 5 s rather than 15 s, and one begin is left open.
    tally.beginEvent("load", "page");
    advance(10);
    tally.beginEvent("load", "page");
    advance(5);
    tally.endEvent("load", "page");
    ASSERT_EQ(tally.store().events().size(), 1u);
    EXPECT_NEAR(number(tally.store().events()[0], "du"), 5000, 2);
    EXPECT_EQ(text(tally.store().events()[0], "label"), "page");
    EXPECT_EQ(tally.store().openEventCount(), 1u);
    // An end must match both id and label, so these two close nothing.
    tally.endEvent("load", "other");
    tally.endEvent("other", "page");
    EXPECT_EQ(tally.store().events().size(), 1u);
}

TEST_F(Client, AttributeEventsAreFiledUnderTheSession) {
    start(ReportPolicy::AtLaunch);
    activate();
    const std::string session = *tally.sessionId();
    // The third argument is the duration, recorded as du.
    tally.event("buy", ValueMap{{"item", Value("tea")}}, 30);
    tally.event("buy", ValueMap{});  // no attributes: nothing
    tally.beginEvent("watch", "clip", ValueMap{{"kind", Value("short")}});
    advance(2);
    // Ends the timed attribute event by id and label; its du is the 2 s advanced, in milliseconds.
    tally.endEventPrimarykey("watch", "clip");
    const ValueArray filed = tally.store().currentEkvArray();
    ASSERT_EQ(filed.size(), 2u);
    EXPECT_EQ(text(filed[0], "id"), "buy");
    EXPECT_EQ(text(filed[0], "item"), "tea");
    EXPECT_EQ(number(filed[0], "du"), 30);
    EXPECT_EQ(text(filed[1], "kind"), "short");
    EXPECT_NEAR(number(filed[1], "du"), 2000, 2);
    // Attribute events are kept under the session identifier as key.
    EXPECT_NE(tally.store().ekvSession().find(session), nullptr);

    // Emptied before resigning so the ekv records stay in the file: one map whose session entry
    // holds both records.
    environment.set("TALLY_PRIMARY_HOST", "");
    resign();
    const ValueArray ekv = pendingList("ekv");
    ASSERT_EQ(ekv.size(), 1u);
    ASSERT_NE(ekv[0].asMap().find(session), nullptr);
    EXPECT_EQ(ekv[0].asMap().find(session)->asArray().size(), 2u);
}

TEST_F(Client, UnderAtLaunchEventsLeaveWithTheNextSessionStart) {
    start(ReportPolicy::AtLaunch);
    activate();
    // Under AtLaunch the activation uploads at once, carrying its launch.
    ASSERT_EQ(primary.documents().size(), 1u);
    EXPECT_EQ(bodyList(primary.documents()[0], "launch").size(), 1u);

    tally.event("open");
    tally.event("close");
    tally.waitUntilIdle();
    // Events alone do not upload, nor does the session's end.
    EXPECT_EQ(primary.documents().size(), 1u);
    resign();
    EXPECT_EQ(primary.documents().size(), 1u);

    activate();
    const auto documents = primary.documents();
    ASSERT_EQ(documents.size(), 2u);
    // The next activation takes everything held since: both events and the terminate.
    EXPECT_EQ(bodyList(documents[1], "event").size(), 2u);
    EXPECT_EQ(bodyList(documents[1], "terminate").size(), 1u);
    // The first launch went with the first upload and is not sent again.
    EXPECT_EQ(bodyList(documents[1], "launch").size(), 1u);
    EXPECT_TRUE(tally.store().events().empty());
}

TEST_F(Client, UnderAfterIntervalUploadsWaitForTheSendInterval) {
    start(ReportPolicy::AfterInterval);
    activate();  // no "lastPostInterval" yet: the launch goes at once
    ASSERT_EQ(primary.documents().size(), 1u);
    // The upload leaves a lastPostInterval stamp, so the next event finds the interval not yet
    // passed.
    EXPECT_TRUE(platform::Preferences::standard().object("lastPostInterval"));

    tally.event("soon");
    tally.waitUntilIdle();
    EXPECT_EQ(primary.documents().size(), 1u);

    // Eleven seconds carry the client's clock past the send interval, so the next event uploads
    // and takes the one held back with it.
    advance(11);
    tally.event("later");
    tally.waitUntilIdle();
    const auto documents = primary.documents();
    ASSERT_EQ(documents.size(), 2u);
    const ValueArray events = bodyList(documents[1], "event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(text(events[0], "tag"), "soon");
    EXPECT_TRUE(tally.store().events().empty());

    // A session end after the interval uploads the terminate, and the file
    // keeps nothing that was sent.
    advance(11);
    resign();
    ASSERT_EQ(primary.documents().size(), 3u);
    EXPECT_EQ(bodyList(primary.documents()[2], "terminate").size(), 1u);
    // Once everything has gone out, no pending-job file is left.
    EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile()));
}

TEST_F(Client, UnderDailyAtLaunchOnlyTheFirstLaunchOfTheDayUploads) {
    start(ReportPolicy::DailyAtLaunch);
    activate();
    resign();
    activate();
    // The second activation, on the same day, sends nothing; lastPostDate holds today's date
    // string.
    EXPECT_EQ(primary.documents().size(), 1u);
    EXPECT_EQ(platform::Preferences::standard().string("lastPostDate"), TLYUtil::dateString());
}

TEST_F(Client, UnderAtSessionEndTheSessionEndUploadsAndTheFileIsTheOnlyCopy) {
    start(ReportPolicy::AtSessionEnd);
    activate();
    EXPECT_TRUE(primary.documents().empty());  // launches do not upload
    tally.event("open");
    resign();
    ASSERT_EQ(primary.documents().size(), 1u);
    EXPECT_EQ(bodyList(primary.documents()[0], "event").size(), 1u);
    // With the upload accepted, neither the file nor memory keeps the records.
    EXPECT_FALSE(fs::exists(TallyInternal::pendingJobFile()));
    EXPECT_TRUE(tally.store().events().empty());
}

TEST_F(Client, UnderAtSessionEndAFailedUploadLeavesTheRecordsInTheFileOnly) {
    Service refusing(R"({"success":"ok"})");  // no space: not a success
    environment.set("TALLY_PRIMARY_HOST", refusing.host());
    start(ReportPolicy::AtSessionEnd);
    activate();
    tally.event("open");
    resign();
    // One upload was tried. After its refusal the records live only in the file, not in memory.
    EXPECT_EQ(refusing.documents().size(), 1u);
    EXPECT_TRUE(tally.store().events().empty());
    EXPECT_TRUE(tally.store().terminates().empty());
    EXPECT_EQ(pendingList("event").size(), 1u);
    EXPECT_EQ(pendingList("terminate").size(), 1u);
}

TEST_F(Client, WithoutNetworkNothingIsSent) {
    // A second client with an empty access string, driven by startSession and stopSession instead
    // of notifications.
    Tally::Environment offline = surroundings();
    offline.access = [] { return std::string(); };
    Tally client(offline);
    client.startWithAppkey(kKey, ReportPolicy::AfterInterval, "Web");
    client.startSession();
    client.event("open");
    client.stopSession();
    client.waitUntilIdle();
    EXPECT_TRUE(primary.documents().empty());
    EXPECT_EQ(pendingList("event").size(), 1u);
}

TEST_F(Client, TerminationSavesAtOnceWithoutUploading) {
    start(ReportPolicy::AfterInterval);
    activate();
    ASSERT_EQ(primary.documents().size(), 1u);
    tally.event("after");
    tally.waitUntilIdle();  // not due yet: it stays
    // Any decision now would upload; termination decides nothing.
    platform::Preferences::standard().remove("lastPostInterval");
    center.post(NotificationCenter::termination);
    // waitForSaves returns once the file is written; the waitUntilIdle after it shows that no
    // upload followed.
    tally.waitForSaves();
    EXPECT_EQ(pendingList("event").size(), 1u);
    EXPECT_EQ(pendingList("terminate").size(), 1u);
    tally.waitUntilIdle();
    EXPECT_EQ(primary.documents().size(), 1u);
}

TEST_F(Client, QuittingWaitsForNoHostAndLosesNoRecord) {
    testsupport::SilentServer silent;  // takes the upload and never answers
    environment.set("TALLY_PRIMARY_HOST", silent.host());
    start(ReportPolicy::AfterInterval);
    center.post(NotificationCenter::activation);  // the first launch goes at once
    // Blocks until the first launch's upload is held by the silent host.
    ASSERT_TRUE(silent.waitForRequests(1));
    tally.event("open");
    // The session's end now waits for its save behind the upload, and the next
    // session's launch behind that.
    center.post(NotificationCenter::resignation);
    // These queue behind the held upload: first the session end's save, then the next launch.
    center.post(NotificationCenter::activation);

    // Run off the test thread with a 20 s bound, so a termination stuck behind the held upload
    // fails the test instead of hanging it.
    auto quit = std::async(std::launch::async, [this] {
        center.post(NotificationCenter::termination);
        tally.waitForSaves();
    });
    ASSERT_EQ(quit.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(pendingList("launch").size(), 2u);
    EXPECT_EQ(pendingList("terminate").size(), 2u);
    EXPECT_EQ(pendingList("event").size(), 1u);
    // The held upload gives up; nothing else was sent.
    tally.waitUntilIdle();
    // The silent host received only the one upload.
    EXPECT_EQ(silent.arrived(), 1);
    EXPECT_EQ(pendingList("launch").size(), 2u);
}

TEST_F(Client, WithoutAnActivationASessionStartsAfterOneSecond) {
    environment.set("TALLY_PRIMARY_HOST", "");
    tally.startWithAppkey(kKey, ReportPolicy::AfterInterval, "Web");
    EXPECT_TRUE(tally.store().launches().empty());
    // Polls every millisecond for up to 10000 tries, roughly ten seconds, until the fallback
    // session's launch appears.
    for (int i = 0; i < 10000 && tally.store().launches().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(tally.store().launches().size(), 1u);
    // The activation that comes late finds its session open.
    activate();
    EXPECT_EQ(tally.store().launches().size(), 1u);
}

TEST_F(Client, AnActivationWithinTheFirstSecondLeavesTheFallbackNothingToDo) {
    environment.set("TALLY_PRIMARY_HOST", "");
    start(ReportPolicy::AfterInterval);
    activate();
    resign();
    // Sleeps past the one-second fallback. The session had already ended, so the fallback opens
    // none and the file keeps the single launch.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    tally.waitUntilIdle();
    EXPECT_FALSE(tally.sessionId());
    EXPECT_EQ(pendingList("launch").size(), 1u);
}

TEST_F(Client, TheOnlineConfigurationChangesPolicyAndIsAnnounced) {
    Service config(
        R"({"report_policy": 4, "report_interval": 5, "config_update": "Yes", "online_params": {"a": "1"}})");
    environment.set("TALLY_PRIMARY_HOST", config.host());
    int announced = 0;
    std::string param;
    center.observe(std::string(Tally::onlineConfigDidFinishedNotification), [&](const ValueMap& info) {
        ++announced;
        if (const Value* params = info.find("online_params")) param = text(*params, "a");
    });
    tally.startWithAppkey(kKey, ReportPolicy::AfterInterval, "Web");
    tally.updateOnlineConfig();
    tally.waitUntilIdle();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(param, "1");
    EXPECT_EQ(tally.uploadPolicy(), UploadPolicy::DailyAtLaunch);
    EXPECT_EQ(tally.logSendInterval(), 10);
    EXPECT_EQ(tally.getConfigParams("a"), "1");
}

TEST_F(Client, AnUpdateOfferCarriesTheTextsAndItsLinkIsForgottenAtSessionEnd) {
    Service update(R"({"update": "YES", "version": "2.0", "update_log": "New", "path": "http://example.com/app"})");
    environment.set("TALLY_PRIMARY_HOST", update.host());
    std::vector<TallyUpdateCheck::Offer> offers;
    tally.setUpdateHandler([&](const TallyUpdateCheck::Offer& offer) { offers.push_back(offer); });
    start(ReportPolicy::AfterInterval);
    activate();
    tally.checkUpdate();
    tally.waitUntilIdle();
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].title, "有可用的新版本2.0");
    // The message is the update_log text; the title embeds the offered version.
    EXPECT_EQ(offers[0].message, "New");
    EXPECT_EQ(offers[0].cancelTitle, "忽略此版本");
    EXPECT_EQ(offers[0].acceptTitle, "访问 Store");
    EXPECT_EQ(tally.updateLink(), "http://example.com/app");
    resign();
    // Resignation forgets the link.
    EXPECT_EQ(tally.updateLink(), "");
}

}  // namespace
}  // namespace tolvane::analytics
