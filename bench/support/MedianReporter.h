#pragma once

// Google Benchmark's console output, plus a figure row (bench/support/Figure.h) for the
// median of each repeated benchmark, judged against the goal its name has, if any.

#include <benchmark/benchmark.h>
#include <functional>
#include <optional>
#include <string>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    struct Goal {
        std::string text;
        double maxMilliseconds;
    };
    // prefix: put before each benchmark's name in the table; goalOf: the goal of a name.
    MedianReporter(std::string prefix, std::function<std::optional<Goal>(const std::string& name)> goalOf);

    void ReportRuns(const std::vector<Run>& runs) override;

private:
    std::string prefix_;
    std::function<std::optional<Goal>(const std::string&)> goalOf_;
};

} // namespace bench
