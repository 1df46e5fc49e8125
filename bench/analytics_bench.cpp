// The analytics client's cost on the caller's thread (an event, a session end)
// under the AfterInterval upload policy, and the upload of a job of 1,000
// records to a local service, each against a naive form measured in the same run.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "analytics/TLYEvent.h"
#include "analytics/TLYJob.h"
#include "analytics/TLYTerminate.h"
#include "analytics/TLYUtil.h"
#include "analytics/TLYWorker.h"
#include "analytics/Tally.h"
#include "analytics/TallyInternal.h"
#include "analytics/TallyRequest.h"
#include "analytics/TallySettings.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "support/LocalServer.h"
#include "support/RatioReporter.h"

namespace {

using namespace tolvane;
using analytics::Tally;

// The app key given to startWithAppkey and to commitJob's client state, and exported as
// TALLY_APPKEY in main, so every benchmark uses the same key.
constexpr const char* kKey = "0123456789abcdef01234567";

// A local service that takes every upload.
class Service {
public:
    // The route's pattern ".*" matches every POST path and always answers with the same JSON body;
    // start() comes after the route is registered so no request can arrive before it exists.
    Service() {
        local_.server().Post(".*", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"success": "ok"})", "text/plain");
        });
        local_.start();
    }
    // Read by main to fill TALLY_PRIMARY_HOST before any benchmark runs.
    std::string host() const { return local_.host(); }

private:
    // Last, so that the server stops before the state its routes read goes.
    tolvane::testsupport::LocalServer local_;
};

// A function-local static, built on its first call, which main makes while setting the
// environment; the server then runs until the program exits.
Service& service() {
    static Service shared;
    return shared;
}

// The client keeps only the center's address, so each caller declares the center before the client
// and it is destroyed after it. The access callback always reports "WiFi" and crash handlers stay
// off. waitUntilIdle after startSession lets the timed loop begin with no start-up work still
// queued.
std::unique_ptr<Tally> startedClient(platform::NotificationCenter& center) {
    Tally::Environment environment;
    environment.center = &center;
    environment.crashHandlers = false;
    environment.access = [] { return std::string("WiFi"); };
    auto client = std::make_unique<Tally>(environment);
    client->startWithAppkey(kKey, analytics::ReportPolicy::AfterInterval, "Web");
    client->startSession();
    client->waitUntilIdle();
    return client;
}

// Times only the caller's side of event(); work the client hands off runs outside the measured
// call, apart from what it costs the calling thread.
void BM_EventOnCallerThread(benchmark::State& state) {
    platform::NotificationCenter center;
    auto client = startedClient(center);
    std::int64_t made = 0;
    for (auto _ : state) {
        client->event("tap");
        // Every 20,000 events, untimed, the client is drained and its instance data cleared, so
        // stored records stay bounded; a run of 100,000 iterations pauses five times.
        if (++made % 20000 == 0) {
            state.PauseTiming();
            client->waitUntilIdle();
            client->store().clearInstanceData();
            state.ResumeTiming();
        }
    }
    // Drained before client and center go out of scope, so no queued work outlives them.
    client->waitUntilIdle();
}
// RatioReporter in main pairs this name with BM_EventRecordAlone.
BENCHMARK(BM_EventOnCallerThread)->Repetitions(5)->ReportAggregatesOnly(true);

// The naive form: the same record's attribute map, built and dropped.
void BM_EventRecordAlone(benchmark::State& state) {
    for (auto _ : state) {
        // The same event name "tap" as in BM_EventOnCallerThread, with a 32-character text;
        // DoNotOptimize keeps the map from being removed.
        auto attributes = analytics::TLYEvent("tap", std::string("tap"), 1, std::string(32, 'A')).attributes();
        benchmark::DoNotOptimize(attributes);
    }
}
BENCHMARK(BM_EventRecordAlone)->Repetitions(5)->ReportAggregatesOnly(true);

// Times only stopSession. Untimed, each iteration then drains the client, opens a new session and
// records 20 events, so every session ended holds the same load.
void BM_SessionEndOnCallerThread(benchmark::State& state) {
    platform::NotificationCenter center;
    auto client = startedClient(center);
    // Gives the first session the same 20 events that later iterations add.
    for (int i = 0; i < 20; ++i) client->event("tap");
    for (auto _ : state) {
        client->stopSession();
        state.PauseTiming();
        client->waitUntilIdle();
        client->startSession();
        for (int i = 0; i < 20; ++i) client->event("tap");
        client->waitUntilIdle();
        state.ResumeTiming();
    }
}
// Iterations fixed at 200 because each one carries untimed setup: a new session and 20 events.
BENCHMARK(BM_SessionEndOnCallerThread)->Repetitions(5)->ReportAggregatesOnly(true)->Iterations(200);

// The naive form: the terminate record's attribute map alone.
void BM_TerminateRecordAlone(benchmark::State& state) {
    for (auto _ : state) {
        // The same 32-character text as the event record, with a fixed duration.
        analytics::TLYTerminate terminate(std::string(32, 'A'));
        terminate.duration = 42;
        auto attributes = terminate.attributes();
        benchmark::DoNotOptimize(attributes);
    }
}
BENCHMARK(BM_TerminateRecordAlone)->Repetitions(5)->ReportAggregatesOnly(true);

// Builds 1,000 attribute maps whose names cycle through 17 values; record 20 gets "tap3" because
// 20 % 17 is 3.
analytics::TLYJob thousandRecords() {
    analytics::TLYJob job;
    for (int i = 0; i < 1000; ++i)
        job.events.emplace_back(
            analytics::TLYEvent("tap" + std::to_string(i % 17), std::string("menu"), 1, std::string(32, 'A'))
                .attributes());
    return job;
}

// Header, JSON, percent-encoding, deflate and the HTTP round trip to the local
// service, on the send queue.
void BM_UploadThousandRecords(benchmark::State& state) {
    // Built once before the loop so only the commit and the upload are timed.
    const analytics::TLYJob job = thousandRecords();
    analytics::TallyInternal store;
    platform::DispatchQueue sendQueue("bench.send");
    analytics::TallyClientState client;
    client.appKey = kKey;
    client.channel = "Web";
    client.uploadPolicy = analytics::UploadPolicy::AfterInterval;
    const auto settings = analytics::TallySettings::current();
    for (auto _ : state) {
        // waitUntilIdle makes each iteration last until the send queue has finished the upload
        // that commitJob put on it.
        analytics::commitJob(store, job, client, settings, sendQueue);
        sendQueue.waitUntilIdle();
    }
}
BENCHMARK(BM_UploadThousandRecords)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The naive form: the job's JSON text alone.
void BM_ThousandRecordsJsonAlone(benchmark::State& state) {
    analytics::TLYJob job = thousandRecords();
    for (auto _ : state) {
        // An empty header argument, so only the job's own JSON is timed.
        auto json = job.toJsonWithHeader({});
        benchmark::DoNotOptimize(json);
    }
}
BENCHMARK(BM_ThousandRecordsJsonAlone)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

// Runs the benchmarks against the local service in a private home directory and removes that
// directory afterwards.
int main(int argc, char** argv) {
    std::string home = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, hence the writable buffer; the program exits
    // with 1 if the directory cannot be made. The variables below are set before any client is
    // built, and service() starts the server here.
    if (!::mkdtemp(home.data())) return 1;
    ::setenv("TOLVANE_HOME", home.c_str(), 1);
    ::setenv("TOLVANE_LOG", "0", 1);
    ::setenv("TALLY_APPKEY", kKey, 1);
    ::setenv("TALLY_PRIMARY_HOST", service().host().c_str(), 1);
    ::setenv("TALLY_FALLBACK_HOST", "", 1);

    benchmark::Initialize(&argc, argv);
    // Each pair puts a client benchmark beside its naive form from the same run.
    tolvane::bench::RatioReporter reporter({
        {"BM_EventOnCallerThread", "BM_EventRecordAlone"},
        {"BM_SessionEndOnCallerThread", "BM_TerminateRecordAlone"},
        {"BM_UploadThousandRecords", "BM_ThousandRecordsJsonAlone"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
