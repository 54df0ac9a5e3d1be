// Merging imported rules into the main preference file, in memory: collecting the
// selected rules and merging them by Overwrite and by Append. The imported document
// holds N rules of N applications, half of them already in the main file (N rules of five
// items each), and every application is selected, as the import screen starts. Both
// trees are held as in the app: the imported one frozen, as the import screen keeps it,
// and the main document a copy of a frozen tree, as a read of the shared parse gives it.
// Goal: 5,000 rules well under 100 ms, and 8,000 no slower per rule. Sixteen rules of
// one application, which collect 256 copies, are measured too: well under a second.

#include "bench/support/Figure.h"
#include "bench/support/MedianReporter.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/root/ImportMerge.h"

#include <benchmark/benchmark.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t itemsPerRule = 5;

foundation::Dictionary ruleOf(const std::string& identifier, std::size_t items, const std::string& keyword) {
    foundation::Dictionary rule = FilterRuleStore::newRule(identifier);
    foundation::Array list = *FilterRuleStore::items(rule);
    for (std::size_t index = 0; index < items; ++index) {
        foundation::Dictionary item = FilterRuleStore::newConditionItem();
        item.set("keyword", keyword + " " + std::to_string(index) + " 关键词");
        list.append(item);
    }
    return rule;
}

std::string application(std::size_t index) {
    return "com.example.app" + std::to_string(index);
}

// Applications 0 to count - 1, one in four switched off.
foundation::Dictionary mainDocument(std::size_t count) {
    foundation::Array enabled, disabled;
    for (std::size_t index = 0; index < count; ++index)
        (index % 4 == 3 ? disabled : enabled).append(ruleOf(application(index), itemsPerRule, "mine"));
    return {{"Enabled", enabled}, {"Disabled", disabled}, {"enabled", true}};
}

// Applications count / 2 to count + count / 2 - 1: half known to the main file, half new.
foundation::Dictionary importedDocument(std::size_t count) {
    foundation::Array enabled, disabled;
    for (std::size_t index = count / 2; index < count + count / 2; ++index)
        (index % 3 == 2 ? disabled : enabled).append(ruleOf(application(index), 2, "imported"));
    return {{"Enabled", enabled}, {"Disabled", disabled}};
}

void runMerge(benchmark::State& state, const foundation::Dictionary& main,
              const foundation::Dictionary& imported, ImportMerge::Type type) {
    const std::vector<std::string> selection = ImportMerge::sectionIDs(imported);
    for (auto _ : state) {
        state.PauseTiming();
        foundation::Dictionary document = main.deepCopy();
        state.ResumeTiming();
        ImportMerge::merge(document, ImportMerge::collectRules(imported, selection), type);
        benchmark::DoNotOptimize(document);
        state.PauseTiming();
        document = {};
        state.ResumeTiming();
    }
    const auto rules = static_cast<double>(selection.size());
    state.counters["per rule"] = benchmark::Counter(rules, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
    state.SetComplexityN(state.range(0));
}

foundation::Dictionary frozen(foundation::Dictionary tree) {
    tree.freeze();
    return tree;
}

void overwrite(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    runMerge(state, frozen(mainDocument(count)), frozen(importedDocument(count)),
             ImportMerge::Type::Overwrite);
}

void append(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    runMerge(state, frozen(mainDocument(count)), frozen(importedDocument(count)), ImportMerge::Type::Append);
}

void appendManyRulesOfOneApp(benchmark::State& state) {
    foundation::Array rules;
    for (std::int64_t index = 0; index < state.range(0); ++index)
        rules.append(ruleOf("com.example.one", 1, "rule " + std::to_string(index)));
    runMerge(state, frozen(mainDocument(0)), frozen({{"Enabled", rules}}), ImportMerge::Type::Append);
}

BENCHMARK(overwrite)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(append)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(appendManyRulesOfOneApp)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::optional<bench::MedianReporter::Goal> goalOf(const std::string& name) {
    if (name == "overwrite/5000" || name == "append/5000")
        return bench::MedianReporter::Goal{"well under 100 ms", 100};
    if (name == "appendManyRulesOfOneApp/16")
        return bench::MedianReporter::Goal{"well under a second", 1000};
    return std::nullopt;
}

// The medians, by name, for the figure of time per rule as the lists grow.
class Medians : public bench::MedianReporter {
public:
    Medians() : MedianReporter("import: ", &goalOf) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        MedianReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                microseconds_[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    // 8,000 rules against 5,000, per rule.
    void printPerRule(const std::string& merge) const {
        auto small = microseconds_.find(merge + "/5000");
        auto large = microseconds_.find(merge + "/8000");
        if (small == microseconds_.end() || large == microseconds_.end())
            return;
        double perRuleSmall = small->second / 5000;
        double perRuleLarge = large->second / 8000;
        bench::Figure{"import: " + merge + ", time per rule at 8,000 rules",
                      bench::Figure::time(perRuleLarge),
                      "at 5,000 rules " + bench::Figure::time(perRuleSmall),
                      bench::Figure::number(perRuleLarge / perRuleSmall, 2) + "x",
                      "no slower per rule",
                      perRuleLarge <= perRuleSmall}
            .print();
    }

private:
    std::map<std::string, double> microseconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Medians reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printPerRule("overwrite");
    reporter.printPerRule("append");
    benchmark::Shutdown();
    return 0;
}
