/*
 * Exercises the analytics upload path end to end against real HTTP services on the loopback
 * interface. The Upload class points the primary and fallback hosts at two recording Service
 * objects through environment variables and gives the client state a well-formed key. Each test
 * collects records, and upload() hands the job to commitJob on a send queue and waits for that
 * queue to drain. Tests then check what each Service recorded (decoded through documentOf), which
 * preference keys were written and what stays in the store. Preferences::standard() persists
 * across the cases of one test, so looping tests remove its keys and clear the store before each
 * case.
 */
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include "analytics/TLYEvent.h"
#include "analytics/TLYLaunch.h"
#include "analytics/TLYUtil.h"
#include "analytics/TLYWorker.h"
#include "analytics/TallyInternal.h"
#include "analytics/TallyOnlineConfig.h"
#include "analytics/TallyRequest.h"
#include "analytics/TallySettings.h"
#include "analytics/TallyUpdateCheck.h"
#include "platform/DispatchQueue.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "support/EnvironmentScope.h"
#include "support/LocalServer.h"
#include "support/PercentDecoding.h"
#include "support/TestHome.h"

namespace tolvane::analytics {
namespace {

namespace fs = std::filesystem;
using platform::Value;
using platform::ValueArray;
using platform::ValueMap;

// Timestamp given to every collected launch and event, so their attributes are the same on every
// run.
constexpr double kNow = 1700000000.5;
// Twenty-four lowercase hex characters, the only key form TallySettings::isAppKey accepts in the
// test near the end.
constexpr const char* kKey = "0123456789abcdef01234567";
// The exact reply text that counts as a successful upload; the fallback test shows that other
// spacing, other case or a trailing newline do not count.
constexpr const char* kSuccess = R"({"success": "ok"})";

// One request as the service saw it.
struct Received {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;

    // Returns the sentinel "<absent>" for a missing header, so a test can assert absence with the
    // same EXPECT_EQ it uses for values.
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string("<absent>") : found->second;
    }
};

// A real HTTP service on 127.0.0.1 that records what arrives and gives one
// fixed answer to every POST.
class Service {
public:
    // The catch-all POST route is registered before start() so that no request arrives unrouted.
    // It runs on server threads, hence the lock. Copying is deleted because the route captures
    // this.
    explicit Service(std::string answer = kSuccess) : answer_(std::move(answer)) {
        local_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            received_.push_back({request.method, request.path, request.headers, request.body});
            response.status = status_;
            response.set_content(answer_, "text/plain");
        });
        local_.start();
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    std::string host() const { return local_.host(); }
    // Changes the reply for later requests only. Text and status are set under one lock, so a
    // request never sees the new text with the old status.
    void answer(std::string text, int status = 200) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(text);
        status_ = status;
    }
    // Returns a copy made under the lock, so the caller can iterate while the server keeps
    // appending.
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    mutable std::mutex mutex_;
    std::string answer_;
    int status_ = 200;
    std::vector<Received> received_;
    // Last, so that the server stops before the state its routes read goes.
    tolvane::testsupport::LocalServer local_;
};

// A port on 127.0.0.1 where nothing listens: bound for a moment, then closed.
std::string closedHost() {
    // The address is value-initialised, so sin_port is 0 and bind lets the kernel choose a free
    // loopback port, which getsockname then reads back. Closing the socket leaves that port with
    // no listener. If socket, bind or getsockname fails, EXPECT_TRUE records a test failure and
    // the returned host carries whatever port the address then holds.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(bound);
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

using testsupport::EnvironmentScope;

using testsupport::percentDecoded;

// The output buffer is fifty times the input plus 1024 bytes, so a 40-byte stream gets 3024 bytes.
// If uncompress reports any error, including a buffer too small for the inflated data, the
// sentinel text cannot equal a real form body and the comparison fails.
std::string inflated(const std::string& bytes) {
    std::string out(bytes.size() * 50 + 1024, '\0');
    uLongf length = out.size();
    if (::uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                     bytes.size()) != Z_OK)
        return "<not a zlib stream>";
    out.resize(length);
    return out;
}

// The JSON document a form body carries.
ValueMap documentOf(const std::string& formBody) {
    // Anything without the "content=" prefix yields an empty map, so callers fail on their size or
    // contains checks instead of crashing.
    const std::string prefix = "content=";
    if (formBody.compare(0, prefix.size(), prefix) != 0) return {};
    // The check runs on the encoded text before decoding. A raw space, '+', '=' or non-ASCII byte
    // therefore shows that the client left something unescaped, and it yields an empty map.
    const std::string encoded = formBody.substr(prefix.size());
    // Everything outside the unreserved set was escaped.
    for (char c : encoded)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("-._~%").find(c) == std::string_view::npos)
            return {};
    // Valid JSON whose top level is not an object also yields an empty map.
    const auto parsed = TLYUtil::JSONValue(percentDecoded(encoded));
    return parsed && parsed->isMap() ? parsed->asMap() : ValueMap();
}

// Uses two different sentinels, so a failing expectation shows whether the key was missing or held
// a non-string value.
std::string text(const ValueMap& map, std::string_view key) {
    const Value* value = map.find(key);
    return value ? value->stringOr("<not text>") : std::string("<absent>");
}

class Upload : public ::testing::Test {
protected:
    // Clears TALLY_APPKEY and points both hosts at this test's Services. The client state carries
    // the valid key, the "Web" channel and the AfterInterval policy, which later tests change per
    // case.
    Upload() {
        environment.set("TALLY_APPKEY", std::nullopt);
        environment.set("TALLY_PRIMARY_HOST", primary.host());
        environment.set("TALLY_FALLBACK_HOST", fallback.host());
        state.appKey = kKey;
        state.channel = "Web";
        state.uploadPolicy = UploadPolicy::AfterInterval;
    }

    platform::Preferences& defaults() { return platform::Preferences::standard(); }

    // Adds one launch and one event in session "S1". Repeated calls keep adding records unless the
    // store is cleared.
    void collect() {
        store.addLaunch(TLYLaunch("S1", kNow).attributes());
        store.addEvent(TLYEvent("open", "menu", 1, "S1", kNow).attributes());
    }

    // The client's way in: fill the job, hand it to commitJob, let the send queue finish.
    bool upload() {
        // commitJob passes the send to sendQueue, so without waitUntilIdle the assertions would
        // race the request. The returned flag only says that the job began; it is true even when
        // nothing can be sent, as the no-host test shows.
        const bool started = store.beginPerformJob(
            [&](const TLYJob& job) { commitJob(store, job, state, TallySettings::current(), sendQueue); });
        sendQueue.waitUntilIdle();
        return started;
    }

    // Members are built in declaration order, so the test home and environment exist before the
    // Services, the state and the store. They are destroyed in reverse, which takes the send queue
    // down first.
    testsupport::TestHome home;
    EnvironmentScope environment;
    Service primary;
    Service fallback;
    TallyClientState state;
    TallyInternal store;
    platform::DispatchQueue sendQueue{"send"};
};

// The records are snapshotted before the upload because a successful upload removes them from the
// store.
TEST_F(Upload, TheServiceReceivesTheDeflatedFormBodyWithEveryHeader) {
    state.wrapperType = "qt";
    state.wrapperVersion = "6.4";
    collect();
    const ValueArray launches = store.launches(), events = store.events();

    ASSERT_TRUE(upload());

    const auto seen = primary.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(fallback.received().empty());
    const Received& request = seen[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/app_logs");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Content-Encoding"), "deflate");
    // The SDK header joins the SDK tag, the URL-encoded display name and version, the device model
    // and OS version, and the key's MD5, with '/' and ' ' separators.
    const std::string sdk = "iOS/2.2.1.SharedID " + TLYUtil::urlEncode(TLYUtil::appDisplayNameString()) + "/" +
                            TLYUtil::urlEncode(TLYUtil::appVersionString()) + " " + TLYUtil::deviceModelString() + "/" +
                            TLYUtil::osVersionString() + " " + TLYUtil::md5Value(kKey);
    EXPECT_EQ(request.header("X-Tally-Sdk"), sdk);
    EXPECT_EQ(TLYUtil::md5Value(kKey).size(), 32u);

    // The service inflates the body itself; what went over the wire was the zlib
    // stream of exactly this form body.
    const auto wire = TLYUtil::deflatedData(request.body);
    ASSERT_TRUE(wire);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(wire->size()));

    const ValueMap document = documentOf(request.body);
    // The document must hold exactly two keys, "header" and "body", so the find calls below do not
    // return null.
    ASSERT_EQ(document.size(), 2u);
    const ValueMap& header = document.find("header")->asMap();
    const std::pair<const char*, std::string> expected[] = {
        {"appkey", kKey},
        {"channel", "Web"},
        {"sdk_type", "iOS"},
        {"os", "iOS"},
        {"os_version", TLYUtil::osVersionString()},
        {"sdk_version", "2.2.1.SharedID"},
        {"app_version", TLYUtil::appVersionString()},
        {"sv", TLYUtil::appShortVersionString()},
        {"device_model", TLYUtil::deviceModelString()},
        {"device_id", TLYUtil::sharedIDString()},
        {"resolution", TLYUtil::resolutionString()},
        {"access", TLYUtil::accessString()},
        {"carrier", ""},
        {"country", TLYUtil::countryString()},
        {"timezone", TLYUtil::timezoneString()},
        {"language", TLYUtil::languageString()},
        {"package_name", "org.tolvane.Tolvane"},
        {"display_name", TLYUtil::appDisplayNameString()},
        {"wrapper_type", "qt"},
        {"wrapper_version", "6.4"},
        {"idfv", TLYUtil::deviceIDVendorString()},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(text(header, key), value) << key;
    // These keys must never be sent, even though they are not in the expected list.
    for (const char* absent : {"mc", "idfa", "aid", "pd"}) EXPECT_FALSE(header.contains(absent)) << absent;
    // Together with the loop above, this size check rules out any extra header key. The loop below
    // adds that every header value is text.
    EXPECT_EQ(header.size(), std::size(expected));
    for (const auto& [key, value] : header) EXPECT_TRUE(value.isString()) << key;

    const ValueMap& body = document.find("body")->asMap();
    EXPECT_EQ(body.size(), 2u);  // the empty lists are left out
    EXPECT_EQ(*body.find("launch"), Value(launches));
    EXPECT_EQ(*body.find("event"), Value(events));
}

TEST_F(Upload, TheRequestBodyIsTheZlibStreamOfTheFormBody) {
    // Everything outside the unreserved set is escaped, including '/', the space and each UTF-8
    // byte of 'ü' (%C3%BC).
    const std::string form = TallyRequest::formBody(R"({"a":"b c/ü"})");
    EXPECT_EQ(form, "content=%7B%22a%22%3A%22b%20c%2F%C3%BC%22%7D");
    const auto request = TallyRequest::logUploadRequest("http://127.0.0.1:1/app_logs", form, state);
    ASSERT_TRUE(request.body);
    // 0x78 is the first byte of a zlib stream that uses deflate with the default window.
    EXPECT_EQ(static_cast<unsigned char>((*request.body)[0]), 0x78);  // zlib header
    EXPECT_EQ(inflated(*request.body), form);

    // Unlike the upload request, the plain form request carries the body uncompressed and has only
    // the Content-Type header.
    const auto plain = TallyRequest::formRequest("http://127.0.0.1:1/x", form, state);
    EXPECT_EQ(plain.body, form);
    ASSERT_EQ(plain.headers.size(), 1u);
    EXPECT_EQ(plain.headers[0].first, "Content-Type");
}

TEST_F(Upload, OnlyTheExactSuccessTextCountsAndAnythingElseTriesTheFallback) {
    struct Case {
        const char* primaryAnswer;
        int primaryStatus;
        const char* fallbackAnswer;
        bool succeeded;
        bool fallbackTried;
    };
    // Each row gives the primary reply and status, the fallback reply, and the expected outcome.
    // The 500 row shows that the status is ignored. The next four rows differ from the exact text
    // only in spacing, a trailing newline, case or emptiness, so the fallback is asked and its
    // exact reply succeeds. The last row fails on both hosts.
    const Case cases[] = {
        {kSuccess, 200, kSuccess, true, false},
        {kSuccess, 500, kSuccess, true, false},  // the text decides, not the status
        {R"({"success":"ok"})", 200, kSuccess, true, true},
        {R"({"success": "ok"})"
         "\n",
         200, kSuccess, true, true},
        {R"({"success": "OK"})", 200, kSuccess, true, true},
        {"", 200, kSuccess, true, true},
        {"", 200, R"({"success":"ok"})", false, true},
    };
    // Running totals across cases: each case must add exactly one primary request and, when the
    // fallback is tried, exactly one fallback request.
    int before = 0;
    int fallbackBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.primaryAnswer) + " / " + c.fallbackAnswer);
        // The previous case may have written these keys, so they are removed so that each case's
        // check sees only its own outcome.
        defaults().remove("lastPostInterval");
        defaults().remove("lastPostDate");
        primary.answer(c.primaryAnswer, c.primaryStatus);
        fallback.answer(c.fallbackAnswer);
        collect();

        ASSERT_TRUE(upload());

        EXPECT_EQ(primary.received().size(), static_cast<std::size_t>(++before));
        const int fallbackNow = static_cast<int>(fallback.received().size());
        EXPECT_EQ(fallbackNow - fallbackBefore, c.fallbackTried ? 1 : 0);
        if (c.fallbackTried) {
            // The fallback must receive the same body the primary did, not a rebuilt one.
            EXPECT_EQ(fallback.received().back().body, primary.received().back().body);
        }
        fallbackBefore = fallbackNow;
        EXPECT_EQ(defaults().object("lastPostInterval").has_value(), c.succeeded);
        EXPECT_EQ(defaults().object("lastPostDate").has_value(), c.succeeded);
        // Sent records leave the store; unsent ones stay for a later upload.
        EXPECT_EQ(store.launches().empty(), c.succeeded);
        EXPECT_FALSE(store.uploadRunning());
        EXPECT_FALSE(store.job().hasTask());
        // Records left by a failed case would otherwise be sent with the next case's records.
        store.clearInstanceData();
    }
}

TEST_F(Upload, SuccessRecordsTheDateAndTheMomentOfTheUpload) {
    // Stale values are seeded so the test proves the upload overwrites them.
    defaults().set("lastPostDate", "2001-01-01");
    defaults().set("lastPostInterval", 5.0);
    collect();
    const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(upload());
    const double after = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

    // A fresh reader sees what was written to the file.
    platform::Preferences file(defaults().file());
    EXPECT_EQ(file.string("lastPostDate"), TLYUtil::dateString());
    const auto interval = file.object("lastPostInterval");
    ASSERT_TRUE(interval && interval->isNumber());
    // One second of slack on each side of the measured window. The check against 1e9 rules out a
    // small relative value such as the seeded 5.0.
    EXPECT_GE(interval->asNumber().toDouble(), before - 1);
    EXPECT_LE(interval->asNumber().toDouble(), after + 1);
    EXPECT_GT(interval->asNumber().toDouble(), 1e9);
}

TEST_F(Upload, TheUploadPolicyDecidesWhatHappensToTheRecordsAndThePendingFile) {
    struct Case {
        UploadPolicy policy;
        bool success;
        bool recordsKept;
        bool fileKept;
    };
    // Columns: policy, whether the upload succeeds, whether the in-memory records stay, and
    // whether the pending-job file stays. The file is deleted only by a successful AtSessionEnd
    // upload.
    const Case cases[] = {
        {UploadPolicy::AfterInterval, true, false, true}, {UploadPolicy::AtSessionEnd, true, false, false},
        {UploadPolicy::AfterInterval, false, true, true}, {UploadPolicy::AtLaunch, false, true, true},
        {UploadPolicy::AtSessionEnd, false, false, true},  // the file is then the only copy
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy));
        SCOPED_TRACE(c.success);
        state.uploadPolicy = c.policy;
        primary.answer(c.success ? kSuccess : "busy");
        fallback.answer("busy");
        store.clearInstanceData();
        collect();
        // Writes the pending-job file before uploading, so the file column has something to check.
        ASSERT_TRUE(store.jobToFile());

        ASSERT_TRUE(upload());

        EXPECT_EQ(!store.launches().empty(), c.recordsKept);
        EXPECT_EQ(!store.events().empty(), c.recordsKept);
        EXPECT_EQ(fs::exists(TallyInternal::pendingJobFile()), c.fileKept);
        EXPECT_FALSE(store.uploadRunning());
    }
}

TEST_F(Upload, ARecordThatCannotBeWrittenAsJsonIsLeftOutAndTheRestGo) {
    // Date and Data values have no JSON form. The second case nests Data inside a map inside an
    // array to show that the check reaches nested values.
    const Value date = platform::Date{1700000000};
    const Value bytes = platform::Data{0xca, 0xfe};
    struct Case {
        const char* name;
        bool fromFile;  // else collected in this session
        ValueMap bad;
    };
    const Case cases[] = {
        {"a date in the pending-job file", true, {{"date", date}}},
        {"bytes in the pending-job file", true, {{"tag", ValueArray{ValueMap{{"data", bytes}}}}}},
        {"a date collected in memory", false, {{"when", date}}},
    };
    std::size_t requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.clearInstanceData();
        const ValueMap launch = TLYLaunch("S1", kNow).attributes();
        const ValueMap event = TLYEvent("open", "menu", 1, "S1", kNow).attributes();
        if (c.fromFile) {
            fs::create_directories(TallyInternal::pendingJobFile().parent_path());
            // The property list uses the same "body" → "launch"/"event" shape that
            // loadJobFromFileAndInstance reads. The bad record sits before the good event.
            ASSERT_TRUE(platform::PropertyList::write(
                TallyInternal::pendingJobFile(),
                Value(ValueMap{
                    {"body", ValueMap{{"launch", ValueArray{launch}}, {"event", ValueArray{c.bad, event}}}}})));
            store.loadJobFromFileAndInstance();
        } else {
            store.addLaunch(launch);
            store.addEvent(c.bad);
            store.addEvent(event);
        }

        ASSERT_TRUE(upload());

        const auto seen = primary.received();
        ASSERT_EQ(seen.size(), ++requests);
        const ValueMap document = documentOf(seen.back().body);
        ASSERT_TRUE(document.contains("body"));
        // Only the bad record is dropped; the good launch and event arrive unchanged and in order.
        EXPECT_EQ(Value(document.find("body")->asMap()),
                  Value(ValueMap{{"launch", ValueArray{launch}}, {"event", ValueArray{event}}}));
        // Nothing is left to pile up in the file session after session.
        EXPECT_FALSE(store.toDictionary(false));
    }
}

TEST_F(Upload, WithoutAHostOrWithAKeyOfAnotherFormNothingIsSentAndTheRecordsStay) {
    struct Case {
        const char* name;
        std::optional<std::string> primaryHost;
        std::optional<std::string> fallbackHost;
        std::string key;
    };
    // The first three rows withhold a usable host: no variable at all, empty values, or a URL with
    // a scheme, which isHost rejects. The last three use keys that isAppKey rejects. The store is
    // not cleared between cases, so records pile up, but the checks only need them to be present.
    const Case cases[] = {
        {"bundle defaults (no host)", std::nullopt, std::nullopt, kKey},
        {"hosts switched off", "", "", kKey},
        {"host given as a URL", "http://" + primary.host(), "", kKey},
        {"key in upper case", primary.host(), fallback.host(), "0123456789ABCDEF01234567"},
        {"key too short", primary.host(), fallback.host(), "0123456789abcdef"},
        {"empty key", primary.host(), fallback.host(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.set("TALLY_PRIMARY_HOST", c.primaryHost);
        environment.set("TALLY_FALLBACK_HOST", c.fallbackHost);
        state.appKey = c.key;
        collect();

        // The job still starts, but no request goes out; the online-config and update-check
        // queries likewise get no answer.
        EXPECT_TRUE(upload());
        EXPECT_FALSE(TallyOnlineConfig::updateOnlineConfigSync(TallySettings::current(), state).answered);
        EXPECT_FALSE(TallyUpdateCheck::checkAppUpdateResult(TallySettings::current(), state));

        EXPECT_TRUE(primary.received().empty());
        EXPECT_TRUE(fallback.received().empty());
        EXPECT_FALSE(defaults().object("lastPostInterval"));
        EXPECT_FALSE(store.launches().empty());
        EXPECT_FALSE(store.uploadRunning());
        EXPECT_FALSE(store.job().hasTask());
        // The next upload can be prepared at once.
        collect();
    }
}

TEST_F(Upload, AClosedPortFailsAndTheFallbackIsTried) {
    // Only the primary is unreachable, so the fallback takes the upload and the run counts as a
    // success.
    environment.set("TALLY_PRIMARY_HOST", closedHost());
    collect();
    ASSERT_TRUE(upload());
    EXPECT_EQ(fallback.received().size(), 1u);
    EXPECT_TRUE(store.launches().empty());
    EXPECT_TRUE(defaults().object("lastPostInterval"));
}

TEST_F(Upload, BothHostsUnreachableCostsNothing) {
    environment.set("TALLY_PRIMARY_HOST", closedHost());
    environment.set("TALLY_FALLBACK_HOST", closedHost());
    collect();
    const ValueArray launches = store.launches();

    // With both hosts refused, the records, the preferences and the running flag end exactly as
    // they were before the call.
    ASSERT_TRUE(upload());

    EXPECT_EQ(store.launches(), launches);
    EXPECT_FALSE(defaults().object("lastPostInterval"));
    EXPECT_FALSE(defaults().object("lastPostDate"));
    EXPECT_FALSE(store.uploadRunning());
    EXPECT_FALSE(TallyOnlineConfig::updateOnlineConfigSync(TallySettings::current(), state).answered);
    EXPECT_FALSE(TallyUpdateCheck::checkAppUpdateResult(TallySettings::current(), state));
}

TEST_F(Upload, TheOnlineConfigurationRequestCarriesTheStoredPolicyAndTime) {
    // The primary port is closed, so the configuration request is answered by the fallback.
    environment.set("TALLY_PRIMARY_HOST", closedHost());
    // The stored integer policy 4 is sent as the text "4".
    defaults().set("report_policy", 4);
    defaults().set("last_config_time", "2024-01-02 03:04:05");
    fallback.answer(R"({"report_policy": 6, "report_interval": 5, "config_update": "Yes",)"
                    R"( "last_config_time": "2024-02-02", "online_params": {"color": "red", "n": 3}})");

    const auto outcome = TallyOnlineConfig::updateOnlineConfigSync(TallySettings::current(), state);

    const auto seen = fallback.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/check_config_update");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].header("X-Tally-Sdk"), "<absent>");
    EXPECT_EQ(seen[0].header("Content-Encoding"), "<absent>");
    const ValueMap document = documentOf(seen[0].body);
    const std::pair<const char*, std::string> expected[] = {
        {"package", "org.tolvane.Tolvane"},
        {"sdk_version", "2.2.1.SharedID"},
        {"appkey", kKey},
        {"sdk_type", "iOS"},
        {"type", "online_config"},
        {"channel", "Web"},
        {"report_policy", "4"},
        {"last_config_time", "2024-01-02 03:04:05"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(text(document, key), value) << key;
    // The "time" field is checked only for its length of eight characters, which is why the size
    // check adds one.
    EXPECT_EQ(text(document, "time").size(), 8u);
    EXPECT_EQ(document.size(), std::size(expected) + 1);

    EXPECT_TRUE(outcome.answered);
    // The answer's policy 6 comes back as AfterInterval. Its interval of 5 is below the ten-second
    // floor and becomes 10, both in the outcome and in "tally_report_interval".
    EXPECT_EQ(outcome.reportPolicy, ReportPolicy::AfterInterval);
    EXPECT_EQ(outcome.reportInterval, 10);
    EXPECT_TRUE(outcome.configUpdated);
    EXPECT_EQ(defaults().integer("report_policy"), 6);
    EXPECT_EQ(defaults().integer("tally_report_interval"), 10);
    EXPECT_EQ(defaults().string("last_config_time"), "2024-02-02");
    EXPECT_EQ(TallyOnlineConfig::getConfigParams("color"), "red");
    // Online parameters are stored as given, and numeric ones are read back as text, so 3 becomes
    // "3".
    EXPECT_EQ(TallyOnlineConfig::getConfigParams("n"), "3");
    EXPECT_FALSE(TallyOnlineConfig::getConfigParams("missing"));
}

TEST_F(Upload, ConfigurationAnswersAreStoredAsTheServiceMeantThem) {
    struct Case {
        const char* answer;
        std::optional<ReportPolicy> policy;
        std::optional<std::int64_t> interval;
        bool configUpdated;
    };
    // Intervals from 10 to 86400 are kept, and so is a numeric string such as "600". Fractional,
    // out-of-range or negative numbers become 10, and an array stores nothing. The policy accepts
    // 7 or the string "4", but not a map. Time and parameters are stored only when config_update
    // is exactly "Yes".
    const Case cases[] = {
        {R"({"report_interval": 5})", std::nullopt, 10, false},
        {R"({"report_interval": 9.5})", std::nullopt, 10, false},
        {R"({"report_interval": 10})", std::nullopt, 10, false},
        {R"({"report_interval": 86400})", std::nullopt, 86400, false},
        {R"({"report_interval": 86401})", std::nullopt, 10, false},
        {R"({"report_interval": 1e30})", std::nullopt, 10, false},
        {R"({"report_interval": -60})", std::nullopt, 10, false},
        {R"({"report_interval": "600"})", std::nullopt, 600, false},
        {R"({"report_interval": [600]})", std::nullopt, std::nullopt, false},
        {R"({"report_policy": 7, "report_interval": 30})", ReportPolicy::AtSessionEnd, 30, false},
        {R"({"report_policy": "4"})", ReportPolicy::DailyAtLaunch, std::nullopt, false},
        {R"({"report_policy": {"x": 1}})", std::nullopt, std::nullopt, false},
        {R"({"report_policy": 1, "config_update": "yes", "online_params": {"a": "b"}, "last_config_time": "t"})",
         ReportPolicy::AtLaunch, std::nullopt, false},
        {R"({"config_update": "Yes", "online_params": {"a": "b"}, "last_config_time": "t"})", std::nullopt,
         std::nullopt, true},
        {"not json", std::nullopt, std::nullopt, false},
        {"[1, 2]", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // These four keys are removed so each case starts with nothing stored and its has_value
        // checks reflect only that answer.
        for (const char* key : {"report_policy", "tally_report_interval", "last_config_time", "online_params"})
            defaults().remove(key);

        const auto outcome = TallyOnlineConfig::applyAnswer(c.answer);

        // applyAnswer reports answered even for text that is not JSON; only the stored fields
        // differ.
        EXPECT_TRUE(outcome.answered);
        EXPECT_EQ(outcome.reportPolicy, c.policy);
        EXPECT_EQ(outcome.reportInterval, c.interval);
        EXPECT_EQ(outcome.configUpdated, c.configUpdated);
        EXPECT_EQ(defaults().object("report_policy").has_value(), c.policy.has_value());
        if (c.policy) {
            EXPECT_EQ(defaults().integer("report_policy"), static_cast<int>(*c.policy));
        }
        EXPECT_EQ(defaults().object("tally_report_interval").has_value(), c.interval.has_value());
        if (c.interval) {
            EXPECT_EQ(defaults().integer("tally_report_interval"), *c.interval);
        }
        EXPECT_EQ(defaults().object("last_config_time").has_value(), c.configUpdated);
        EXPECT_EQ(TallyOnlineConfig::getConfigParams().has_value(), c.configUpdated);
        if (c.configUpdated) {
            EXPECT_EQ(TallyOnlineConfig::getConfigParams("a"), "b");
        }
    }
}

TEST(TallyOnlineConfigInterval, OutsideTenSecondsToADayIsTen) {
    // Both ends, 10 and 86400, are kept. Anything below 10, including 0 and negatives, or above
    // 86400 becomes 10.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{-1, 10}, {0, 10},        {9, 10},    {10, 10},
                                                           {11, 11}, {86400, 86400}, {86401, 10}};
    for (const auto& [given, kept] : cases) EXPECT_EQ(TallyOnlineConfig::clampedInterval(given), kept) << given;
}

TEST_F(Upload, TheUpdateCheckAsksWithTheVersionAndOffersOnlyOnYes) {
    environment.set("TALLY_PRIMARY_HOST", closedHost());
    // The override is sent as current_version in place of the app's own version.
    state.appVersionOverride = "1.0.7";
    fallback.answer(
        R"({"update": "YES", "version": "1.1", "update_log": "Faster weeks", "path": "https://example.org/get"})");

    const auto answer = TallyUpdateCheck::checkAppUpdateResult(TallySettings::current(), state);

    const auto seen = fallback.received();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/check_app_update");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].header("X-Tally-Sdk"), "<absent>");
    const ValueMap document = documentOf(seen[0].body);
    const std::pair<const char*, std::string> expected[] = {
        {"package", "org.tolvane.Tolvane"},
        {"current_version", "1.0.7"},
        {"appkey", kKey},
        {"sdk_type", "iOS"},
        {"type", "update"},
        {"channel", "Web"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(text(document, key), value) << key;
    EXPECT_EQ(text(document, "time").size(), 8u);
    EXPECT_EQ(document.size(), std::size(expected) + 1);

    ASSERT_TRUE(answer);
    // The answer map carries the current_version from the client state, not only the service's
    // fields.
    EXPECT_EQ(text(*answer, "current_version"), "1.0.7");
    EXPECT_TRUE(TallyUpdateCheck::shouldOfferUpdate(*answer));
    const auto offer = TallyUpdateCheck::appUpdateWithAlert(*answer);
    // The default title is a fixed prefix followed by the offered version "1.1". The message comes
    // from update_log and the link from path.
    EXPECT_EQ(offer.title, "有可用的新版本1.1");
    EXPECT_EQ(offer.message, "Faster weeks");
    EXPECT_EQ(offer.cancelTitle, "忽略此版本");
    EXPECT_EQ(offer.acceptTitle, "访问 Store");
    EXPECT_EQ(offer.link, "https://example.org/get");
}

TEST_F(Upload, UpdateAnswersDecideTheOfferAndItsLink) {
    struct Case {
        const char* answer;
        bool offered;
        const char* link;
    };
    // Only the exact string "YES" offers an update. The link is kept only for an http(s) path,
    // even when no update is offered, and dropped for other schemes even when one is.
    const Case cases[] = {
        {R"({"update": "YES", "path": "http://example.org/a"})", true, "http://example.org/a"},
        {R"({"update": "yes", "path": "http://example.org/a"})", false, "http://example.org/a"},
        {R"({"update": true})", false, ""},
        {R"({"update": "NO"})", false, ""},
        {R"({"update": "YES", "path": "itms-apps://store/app"})", true, ""},
        {R"({"update": "YES", "path": "file:///etc/passwd"})", true, ""},
        {"not json", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const ValueMap answer = TallyUpdateCheck::readAnswer(c.answer, state);
        EXPECT_EQ(TallyUpdateCheck::shouldOfferUpdate(answer), c.offered);
        EXPECT_EQ(TallyUpdateCheck::appUpdateWithAlert(answer).link, c.link);
    }
    // Text that is not JSON reads as an empty map, which neither offers an update nor gives a
    // link.
    EXPECT_TRUE(TallyUpdateCheck::readAnswer("not json", state).empty());
    // Caller-supplied titles replace the defaults, and the version is appended to the title
    // prefix.
    const auto offer = TallyUpdateCheck::appUpdateWithAlert(ValueMap{{"version", "2"}}, {"New ", "No", "Yes"});
    EXPECT_EQ(offer.title, "New 2");
    EXPECT_EQ(offer.cancelTitle, "No");
    EXPECT_EQ(offer.acceptTitle, "Yes");
}

TEST(TallySettingsForm, KeysAndHostsOfTheRightFormOnly) {
    // A key must be exactly twenty-four lowercase hex characters: upper case, one character too
    // few or too many, or a non-hex 'g' all fail.
    const std::pair<const char*, bool> keys[] = {
        {"0123456789abcdef01234567", true},   {"0123456789ABCDEF01234567", false}, {"0123456789abcdef0123456", false},
        {"0123456789abcdef012345678", false}, {"0123456789abcdeg01234567", false}, {"", false},
    };
    for (const auto& [key, valid] : keys) EXPECT_EQ(TallySettings::isAppKey(key), valid) << key;
    // A host is a name, an IPv4 address or a bracketed IPv6 address, with an optional port from 1
    // to 65535. A scheme, path, user part, space, empty port or leading dot is refused.
    const std::pair<const char*, bool> hosts[] = {
        {"example.org", true},
        {"127.0.0.1:8080", true},
        {"[::1]:80", true},
        {"[::1]", true},
        {"example.org:0", false},
        {"example.org:65536", false},
        {"http://x", false},
        {"x/y", false},
        {"x:80/y", false},
        {"user@x", false},
        {"x y", false},
        {"", false},
        {"x:", false},
        {".x", false},
    };
    for (const auto& [host, valid] : hosts) EXPECT_EQ(TallySettings::isHost(host), valid) << host;
}

TEST(TallySettingsSource, TheBundleGivesTheDefaultsAndTheEnvironmentOverrides) {
    // This test sets up its own home and environment because it does not use the Upload class.
    testsupport::TestHome home;
    EnvironmentScope environment;
    for (const char* name : {"TALLY_APPKEY", "TALLY_PRIMARY_HOST", "TALLY_FALLBACK_HOST"})
        environment.set(name, std::nullopt);

    // With no variables set, the bundle supplies a valid key but no hosts, so there are no URLs to
    // send to.
    const TallySettings bundled = TallySettings::current();
    EXPECT_TRUE(TallySettings::isAppKey(bundled.appKey()));
    EXPECT_TRUE(bundled.urls("/app_logs").empty());

    environment.set("TALLY_APPKEY", "fedcba9876543210fedcba98");
    environment.set("TALLY_PRIMARY_HOST", "127.0.0.1:9");
    environment.set("TALLY_FALLBACK_HOST", "backup.example.org");
    const TallySettings overridden = TallySettings::current();
    EXPECT_EQ(overridden.appKey(), "fedcba9876543210fedcba98");
    EXPECT_EQ(overridden.urls("/app_logs"),
              (std::vector<std::string>{"http://127.0.0.1:9/app_logs", "http://backup.example.org/app_logs"}));

    environment.set("TALLY_APPKEY", "not-a-key");
    environment.set("TALLY_PRIMARY_HOST", "https://127.0.0.1:9");
    // An invalid key turns into an empty key, and an invalid primary host is dropped, leaving only
    // the fallback URL.
    const TallySettings refused = TallySettings::current();
    EXPECT_EQ(refused.appKey(), "");
    EXPECT_EQ(refused.urls("/x"), std::vector<std::string>{"http://backup.example.org/x"});
}

}  // namespace
}  // namespace tolvane::analytics
