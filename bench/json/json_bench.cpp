// Throughput of the analytics JSON reader and writer against RapidJSON and
// nlohmann::json on an upload-sized document (about 1 MB: a thousand event
// records with labels and attribute maps). After the runs it prints our speed
// as a ratio of each peer's, measured in the same process.
//
// Goals: reading faster than nlohmann and at least a third of RapidJSON's
// speed; writing at least half of RapidJSON's.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/TallyJsonParser.h"
#include "analytics/TallyJsonWriter.h"

namespace {

using tolvane::analytics::TallyJsonParser;
using tolvane::analytics::TallyJsonWriter;
using tolvane::platform::Decimal;
using tolvane::platform::Value;
using tolvane::platform::ValueArray;
using tolvane::platform::ValueMap;

// Used only with the fixed decimal literals in the records below.
Value decimal(const std::string& text) { return Value(Decimal::parse(text).value()); }

// One event record as the analytics client uploads it: identifiers, dates,
// a label, counters, and attribute maps with texts, numbers, flags, nested
// maps and lists.
Value eventRecord(int i) {
    // Indexed by i % 5, so record 7 gets index 2, "rest".
    static const char* const categories[] = {"\xE9\xAB\x98\xE6\x95\x88\xE5\xB7\xA5\xE4\xBD\x9C",  // 高效工作
                                             "\xE6\x97\xA0\xE6\x95\x88\xE5\xB7\xA5\xE4\xBD\x9C",  // 无效工作
                                             "rest", "entertainment", "forced work"};
    // The label uses pages[i % 4]; page_path starts with pages[0] and then (i + 1) % 4 and (i + 2)
    // % 4, so record 3 gets MainScreen, MainScreen, EventEditor.
    static const char* const pages[] = {"MainScreen", "EventEditor", "PeriodGridScreen", "ChartScreen"};
    const std::string n = std::to_string(i);
    // Consecutive records start 1800 apart, the same span as slot_end minus slot_start.
    const std::int64_t start = 1709251200 + static_cast<std::int64_t>(i) * 1800;

    ValueMap device{
        {"os", Value("Linux")},
        {"os_version", Value("6.1.0-13-amd64")},
        {"model", Value("x86_64")},
        {"screen", ValueMap{{"width", Value(640)}, {"height", Value(1136)}, {"scale", decimal("2.0")}}},
        {"locale", Value("zh_CN")},
    };
    // Two entries stamped 600 and 300 before the record's start.
    ValueArray history{
        ValueMap{{"at", Value(start - 600)}, {"what", Value("created")}, {"by", Value("editor")}},
        ValueMap{{"at", Value(start - 300)}, {"what", Value("edited")}, {"by", Value("popup menu")}},
    };
    ValueMap attributes{
        {"category", Value(categories[i % 5])},
        {"name", Value("Write report #" + n)},
        {"description", Value("Drafted the \"quarterly\" summary for team " + n + ",\nthen sent it to review.")},
        {"slot_start", Value(start)},
        {"slot_end", Value(start + 1800)},
        {"duration_minutes", Value(30)},
        {"ratio", decimal("0.8125")},
        {"score", decimal("-1.5e3")},
        {"done", Value(i % 3 == 0)},
        {"skipped", Value(false)},
        {"location", Value()},
        {"people", ValueArray{Value("Ann"), Value("Bo"), Value("\xE9\x99\x88\xE6\x98\x8E")}},
        {"device", std::move(device)},
        {"history", std::move(history)},
        {"network",
         ValueMap{{"type", Value(i % 4 ? "wifi" : "cellular")}, {"carrier", Value()}, {"ipv6", Value(i % 2 == 0)}}},
        {"page_path", ValueArray{Value(pages[0]), Value(pages[(i + 1) % 4]), Value(pages[(i + 2) % 4])}},
        {"note", Value("Tapped the add button of slot " + std::to_string(i % 34) + " and saved after " +
                       std::to_string(i % 5 + 1) + " edits; the toast said \u201Csaved\u201D.")},
    };
    // The session id zero-pads n to 12 characters, so record 42 ends in ten zeros and "42"; i
    // stays below 1000, so n has at most three digits.
    return ValueMap{
        {"id", Value("evt-" + n)},
        {"session_id", Value("5F2B9C1E-7A4D-4C3B-9E21-" + std::string(12 - n.size(), '0') + n)},
        {"date", Value("2024-03-01")},
        {"time", Value("08:15:02")},
        {"tag", Value("record_event")},
        {"label", Value(pages[i % 4])},
        {"acc", Value(i % 7 + 1)},
        {"du", decimal("12.75")},
        {"labels", ValueArray{Value("work"), Value("focus"), Value(i % 2 ? "morning" : "evening")}},
        {"attributes", std::move(attributes)},
    };
}

// One header map and a body whose "event" list holds the 1,000 records.
Value uploadDocument() {
    ValueArray events;
    for (int i = 0; i < 1000; ++i) events.push_back(eventRecord(i));
    return ValueMap{
        {"header", ValueMap{{"appkey", Value("4f584987fda6b04e17cd94fb")},
                            {"app_version", Value("1.0.0")},
                            {"channel", Value("App Store")},
                            {"timezone", Value(8)}}},
        {"body", ValueMap{{"event", std::move(events)}}},
    };
}

// Every reader reads the same compact text, and each peer's tree comes from parsing it, so all
// writers serialise the same content. The constructor throws if RapidJSON rejects the text.
struct Fixture {
    Value document = uploadDocument();
    std::string text;
    rapidjson::Document rapid;
    nlohmann::json nlohmann;

    Fixture() {
        TallyJsonWriter writer;
        // A default writer, so the text is compact, as the "compact" line in printRatios reports.
        text = writer.stringWithObject(document).value();
        rapid.Parse(text.data(), text.size());
        if (rapid.HasParseError()) throw std::runtime_error("RapidJSON cannot read the document");
        nlohmann = nlohmann::json::parse(text);
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so building it is
// never timed.
const Fixture& fixture() {
    static const Fixture instance;
    return instance;
}

// --- Reading ---------------------------------------------------------------

void BM_Read_Tally(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) {
        TallyJsonParser parser;  // a fresh reader per document, as the client uses it
        std::optional<Value> value = parser.objectWithString(text);
        if (!value) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
    // Iterations times document length gives the bytes_per_second counter that RatioReporter
    // reads.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Read_RapidJSON(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        if (document.HasParseError()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Read_Nlohmann(benchmark::State& state) {
    const std::string& text = fixture().text;
    for (auto _ : state) {
        // No failure check: nlohmann::json::parse throws on text it cannot read.
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// What any reader producing our value type must at least do: build the same
// tree of maps, lists and texts (copying each text and key once) and drop it
// again. Shows how much of the reader's time is the value type's own.
Value rebuild(const Value& value) {
    // Maps and lists are copied member by member through recursion; anything else is returned as a
    // copy of the value itself.
    if (value.isMap()) {
        ValueMap map;
        for (const auto& [key, member] : value.asMap()) map.set(key, rebuild(member));
        return map;
    }
    if (value.isArray()) {
        ValueArray list;
        for (const Value& member : value.asArray()) list.push_back(rebuild(member));
        return list;
    }
    return value;
}

// Counts the text's length as bytes processed, so its throughput compares directly with the
// readers'.
void BM_BuildValueTreeOnly(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        Value copy = rebuild(f.document);
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
}

// --- Writing ---------------------------------------------------------------

void BM_Write_Tally(benchmark::State& state, bool pretty) {
    // A fresh writer per iteration; pretty selects human-readable output.
    const Value& document = fixture().document;
    std::size_t bytes = 0;
    for (auto _ : state) {
        TallyJsonWriter writer;
        writer.setHumanReadable(pretty);
        std::optional<std::string> text = writer.stringWithObject(document);
        // Every iteration writes the same document, so the last size stands for all; a failed
        // write leaves 0 bytes and a throughput of zero.
        bytes = text ? text->size() : 0;
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Write_RapidJSON(benchmark::State& state, bool pretty) {
    const rapidjson::Document& document = fixture().rapid;
    std::size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        if (pretty) {
            rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
            // Two-space indent, as nlohmann's dump(2) below; each writer's throughput counts its
            // own output length.
            writer.SetIndent(' ', 2);
            document.Accept(writer);
        } else {
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            document.Accept(writer);
        }
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_Write_Nlohmann(benchmark::State& state, bool pretty) {
    const nlohmann::json& document = fixture().nlohmann;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = pretty ? document.dump(2) : document.dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_Read_Tally)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_RapidJSON)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Nlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildValueTreeOnly)->Unit(benchmark::kMillisecond);
// BENCHMARK_CAPTURE names the runs "BM_Write_Tally/compact" and so on, the names printRatios looks
// up.
BENCHMARK_CAPTURE(BM_Write_Tally, compact, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write_RapidJSON, compact, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write_Nlohmann, compact, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write_Tally, pretty, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write_RapidJSON, pretty, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write_Nlohmann, pretty, true)->Unit(benchmark::kMillisecond);

// Shows the runs as usual and keeps each one's throughput for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With --benchmark_repetitions the median of the repetitions is used.
    void ReportRuns(const std::vector<Run>& runs) override {
        // The console output comes first; the counter exists only for runs that called
        // SetBytesProcessed.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Runs with errors and aggregates other than the median are skipped.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
            const auto counter = run.counters.find("bytes_per_second");
            if (counter == run.counters.end()) continue;
            const std::string name = run.run_name.str();
            // Without repetitions the last plain run wins; once a name has a median, later plain
            // runs no longer overwrite it.
            if (median || !medians_.count(name)) bytesPerSecond_[name] = counter->second.value;
            if (median) medians_.insert(name);
        }
    }

    // A pair is skipped when either run is missing or the peer's throughput is not positive, which
    // also avoids a division by zero. A goal of zero marks a ratio shown for information only.
    void printRatios() const {
        struct Comparison {
            const char* ours;
            const char* peer;
            const char* what;
            double goal;
        };
        // With ours at 300 MB/s and RapidJSON at 600 MB/s, the first line shows 0.50, which meets
        // its goal of 0.33.
        const Comparison comparisons[] = {
            {"BM_Read_Tally", "BM_Read_RapidJSON", "read, ours / RapidJSON", 1.0 / 3.0},
            {"BM_Read_Tally", "BM_Read_Nlohmann", "read, ours / nlohmann", 1.0},
            {"BM_BuildValueTreeOnly", "BM_Read_RapidJSON", "value tree alone / RapidJSON read", 0.0},
            {"BM_Read_Tally", "BM_BuildValueTreeOnly", "read, ours / value tree alone", 0.0},
            {"BM_Write_Tally/compact", "BM_Write_RapidJSON/compact", "write compact, ours / RapidJSON", 0.5},
            {"BM_Write_Tally/pretty", "BM_Write_RapidJSON/pretty", "write pretty, ours / RapidJSON", 0.5},
            {"BM_Write_Tally/compact", "BM_Write_Nlohmann/compact", "write compact, ours / nlohmann", 0.0},
            {"BM_Write_Tally/pretty", "BM_Write_Nlohmann/pretty", "write pretty, ours / nlohmann", 0.0},
        };
        std::printf("\nDocument: %zu bytes compact\n", fixture().text.size());
        std::printf("%-36s %8s %8s\n", "throughput ratio", "ratio", "goal");
        for (const Comparison& c : comparisons) {
            const auto ours = bytesPerSecond_.find(c.ours);
            const auto peer = bytesPerSecond_.find(c.peer);
            if (ours == bytesPerSecond_.end() || peer == bytesPerSecond_.end() || peer->second <= 0) continue;
            const double ratio = ours->second / peer->second;
            if (c.goal > 0) {
                std::printf("%-36s %8.2f %7s%.2f %s\n", c.what, ratio, ">=", c.goal,
                            ratio >= c.goal ? "met" : "NOT MET");
            } else {
                std::printf("%-36s %8.2f %8s\n", c.what, ratio, "-");
            }
        }
    }

private:
    // Keyed by run name, so the pairs below match "BM_Read_Tally" or "BM_Write_Tally/pretty".
    std::map<std::string, double> bytesPerSecond_;
    // Names already holding a median, which blocks overwrites by plain runs.
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Any flag the library does not recognise ends the program with 1 before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed after every benchmark has reported and before Shutdown.
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
