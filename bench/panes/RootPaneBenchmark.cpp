// Opening the root pane as the Settings app does: the rows are loaded from a Root file
// of N rows, every value is read from the domain file on every read (the store has no
// cache), and the table lays out its visible rows. The domain file holds all N keys.
// The goal is under 8 ms median (half a 60 Hz frame) at 200 rows, and a cost that
// grows linearly with the rows.

#include "hosts/settings/SettingsApp.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/uikit/UINavigationController.h"
#include "prefs/root/VLMRootListController.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using foundation::Array;
using foundation::Dictionary;

namespace {

constexpr const char* domain = "lan.kavor.velmo.prefs";

// Groups of ten rows: a controlling switch, rows that require it, sliders, segments
// and text, as the bundle's panes mix them.
Dictionary rowAt(int index) {
    std::string key = "option" + std::to_string(index);
    Dictionary row{{"label", "Option " + std::to_string(index)},
                   {"key", key},
                   {"defaults", domain},
                   {"PostNotification", "lan.kavor.velmo/ReloadPrefs"}};
    switch (index % 10) {
    case 0:
        row.set("cell", "PSSwitchCell");
        break;
    case 1:
    case 2:
        row.set("cell", "PSSwitchCell");
        row.set("requires", "option" + std::to_string(index - index % 10));
        break;
    case 3:
    case 4:
        row.set("cell", "PSSliderCell");
        row.set("max", 100);
        break;
    case 5:
        row.set("cell", "PSSegmentCell");
        row.set("validValues", Array{0, 1, 2});
        row.set("validTitles", Array{"Small", "Medium", "Large"});
        break;
    case 6:
        row.set("cell", "PSEditTextCell");
        break;
    default:
        row.set("cell", "PSSwitchCell");
    }
    return row;
}

Dictionary storedValues(int rows) {
    Dictionary values;
    for (int index = 0; index < rows; ++index) {
        switch (rowAt(index).string("cell").value_or("")[2]) {
        case 'S':
            values.set("option" + std::to_string(index), index % 10 >= 3 && index % 10 <= 5
                                                             ? foundation::Value(index % 3)
                                                             : foundation::Value(true));
            break;
        default:
            values.set("option" + std::to_string(index), "#1C1C1E");
        }
    }
    return values;
}

// A device root holding the bundle with a generated Root file and its domain file.
class BenchmarkDevice {
public:
    explicit BenchmarkDevice(int rows) {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmo-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        (void)foundation::DeviceRoot::createLayout(root_);
        foundation::DeviceRoot::setCurrent(root_);
        Array items{Dictionary{{"cell", "PSGroupCell"}, {"label", "Options"}}};
        for (int index = 0; index < rows; ++index)
            items.append(rowAt(index));
        auto bundle = root_ / "Library/PreferenceBundles/VelmoPrefs.bundle";
        std::filesystem::create_directories(bundle);
        (void)foundation::PropertyListFile::writeHost(bundle / "Root.plist", Dictionary{{"items", items}});
        (void)foundation::PropertyListFile::write(
            std::string("/var/mobile/Library/Preferences/") + domain + ".plist", storedValues(rows));
    }
    ~BenchmarkDevice() { std::filesystem::remove_all(root_); }

private:
    std::filesystem::path root_;
};

void openRootPane(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    BenchmarkDevice device(rows);
    SettingsApp app;
    app.makeKeyAndVisible();
    for (auto _ : state) {
        auto pane = std::make_shared<VLMRootListController>();
        app.showPane(pane);
        pane->table()->layoutIfNeeded();
        benchmark::DoNotOptimize(pane->table()->visibleCells().size());
        app.navigationController()->popViewControllerAnimated(false);
    }
    state.SetComplexityN(rows);
}

} // namespace

BENCHMARK(openRootPane)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
