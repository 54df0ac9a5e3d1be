// The filter list becoming visible on a main preference file of 1,000, 2,500 and 5,000
// rules: the file is reloaded and the visible rows are drawn again, as each appearance
// does. Goal: under 20 ms median at 5,000 rules of one condition each, growing linearly
// with the file. Reading the file takes nearly all of the time, so a heavier file of
// three conditions per rule is measured as well.

#include "bench/support/BenchDevice.h"
#include "bench/support/MedianReporter.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/preferences/PSViewController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIWindow.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/filter/FilterRuleStore.h"
#include "prefs/filter/VLMFilterTableController.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// The bench's device, with the reminder declined so the list opens without it.
class FilterDevice {
public:
    FilterDevice() : device_(VELMO_PREFS_BUNDLE, VELMO_PREFS_ENTRY) {
        (void)foundation::PropertyListFile::write(FilterRuleStore::baseFilePath,
                                                  {{"NotificationAlert", true}});
    }
    ~FilterDevice() { endAppListReceiving(); }

private:
    bench::BenchDevice device_;
};

void writeRules(std::size_t count, std::size_t itemsPerRule) {
    foundation::Array enabled;
    foundation::Array disabled;
    for (std::size_t index = 0; index < count; ++index) {
        foundation::Dictionary rule = FilterRuleStore::newRule("com.example.app" + std::to_string(index));
        foundation::Array items = *rule.array(FilterRuleStore::itemsKey);
        for (std::size_t item = 0; item < itemsPerRule; ++item) {
            foundation::Dictionary condition = FilterRuleStore::newConditionItem();
            condition.set("keyword", "keyword " + std::to_string(item) + " 关键词");
            items.append(condition);
        }
        (index % 4 == 3 ? disabled : enabled).append(rule);
    }
    (void)foundation::PropertyListFile::write(
        FilterRuleStore::mainFilePath,
        {{"Enabled", enabled}, {"Disabled", disabled}, {"enable", true}, {"bannerStyle", 2}});
}

void filterListBecomesVisible(benchmark::State& state, std::size_t itemsPerRule) {
    FilterDevice device;
    const auto count = static_cast<std::size_t>(state.range(0));
    writeRules(count, itemsPerRule);
    auto window = std::make_shared<UIWindow>(CGRect(0, 0, 390, 844));
    auto pane = std::make_shared<PSViewController>();
    auto navigation = std::make_shared<UINavigationController>(pane);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    auto screen = VLMFilterTableController::make();
    pane->pushController(screen);

    for (auto _ : state) {
        screen->refreshTable();
        screen->tableView()->layoutIfNeeded();
        benchmark::DoNotOptimize(screen->tableView()->visibleCells());
    }
    if (screen->tableView()->numberOfRowsInSection(0) + screen->tableView()->numberOfRowsInSection(1) !=
        static_cast<int>(count))
        state.SkipWithError("the list does not show every rule");
    state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(filterListBecomesVisible, oneConditionPerRule, 1)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(filterListBecomesVisible, threeConditionsPerRule, 3)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::optional<bench::MedianReporter::Goal> goalOf(const std::string& name) {
    if (name == "filterListBecomesVisible/oneConditionPerRule/5000")
        return bench::MedianReporter::Goal{"under 20 ms", 20};
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter("filter: ", &goalOf);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
