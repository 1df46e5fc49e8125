#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::bench {

// Prints the usual table, then the ratios between named benchmarks of the same
// run: how many times slower `slower` is than `faster`, by real time (the
// median when the benchmark ran repetitions, else the mean).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    using Ratio = std::pair<std::string, std::string>;  // {slower, faster}
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times_[name] = run.GetAdjustedRealTime();
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians_.count(name)) {
                times_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const auto& [slower, faster] : ratios_) {
            auto a = times_.find(slower), b = times_.find(faster);
            if (a == times_.end() || b == times_.end() || b->second <= 0) continue;
            std::printf("%-40s / %-40s = %8.2fx\n", slower.c_str(), faster.c_str(), a->second / b->second);
        }
    }

private:
    std::vector<Ratio> ratios_;
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

}  // namespace tolvane::bench
