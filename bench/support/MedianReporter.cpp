/*
 * Hands each batch to the console reporter, then prints a row for the median aggregate in it.
 * Without repetitions there is no such aggregate and so no row.
 */
#include "bench/support/MedianReporter.h"

#include "bench/support/Figure.h"

#include <unistd.h>

namespace bench {

MedianReporter::MedianReporter(std::string prefix,
                               std::function<std::optional<Goal>(const std::string& name)> goalOf)
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), prefix_(std::move(prefix)),
      goalOf_(std::move(goalOf)) {}

void MedianReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.aggregate_name != "median")
            continue;
        // Built from the function name and arguments alone, such as "Load/100", so suffixes like
        // the repetition count do not get in the way of finding the goal. goalOf_ sees the name
        // without the prefix.
        std::string name =
            run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
        // The time is in the run's own unit and the multipliers are units per second: 2500 µs *
        // 1000 / 1000000 = 2.5 ms.
        double milliseconds = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
        std::optional<Goal> goal = goalOf_(name);
        Figure{prefix_ + name,
               Figure::time(milliseconds * 1000) + " median",
               "",
               "",
               goal ? goal->text : "",
               goal ? std::optional<bool>(milliseconds <= goal->maxMilliseconds) : std::nullopt}
            .print();
    }
}

} // namespace bench
