// Opening the bundle's real panes as the Settings app does (the root pane from its
// entry, the sub-panes by a tap on their rows), and a switch flip, with the heavy main
// preference file (10,000 rules of five items, next to the general settings every row
// reads) and with none. The rows read their values from that file on every read, so the
// file's size shows in every open unless the reads share one parse.
//
// Goals: a pane opens in half a 60 Hz frame (8 ms median) while the file is unchanged;
// within 50 ms, the whole budget of a tap, when another writer changed the file since
// the last read; a switch flip, the file written, in 30 ms.

#include "bench/support/BenchDevice.h"
#include "bench/support/MainPreferenceFile.h"
#include "bench/support/MedianReporter.h"
#include "hosts/settings/SettingsApp.h"
#include "hosts/settings/SettingsListController.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/PropertyListCache.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/preferences/PSListController.h"
#include "platform/preferences/PSSpecifier.h"
#include "platform/preferences/PSSwitchTableCell.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITableView.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr const char* mainFilePath = "/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist";

enum class MainFile { Heavy, HeavyChangedBeforeEachOpen, None };

// The loaded bundle keeps the folder it was loaded from, so every benchmark shares one
// device; each one sets up the main file it needs.
bench::BenchDevice& sharedDevice() {
    static bench::BenchDevice device(VELMO_PREFS_BUNDLE, VELMO_PREFS_ENTRY);
    return device;
}

class PaneDevice {
public:
    explicit PaneDevice(MainFile mainFile) {
        std::filesystem::remove(hostPath());
        if (mainFile != MainFile::None)
            (void)foundation::PropertyListFile::write(mainFilePath, bench::MainPreferenceFile::generate());
        app_.makeKeyAndVisible();
    }

    std::shared_ptr<PSListController> openRoot() {
        auto pane = app_.openEntry(app_.listController()->entries().front());
        auto root = pane ? std::dynamic_pointer_cast<PSListController>(*pane) : nullptr;
        if (root)
            root->table()->layoutIfNeeded();
        return root;
    }
    void closeRoot() { app_.navigationController()->popViewControllerAnimated(false); }

    // Another writer's change: the same bytes, their times renewed.
    void touchMainFile() const { ::utimensat(AT_FDCWD, hostPath().c_str(), nullptr, 0); }

private:
    static std::filesystem::path hostPath() { return *foundation::DeviceRoot::resolve(mainFilePath); }

    // Made current before the app reads its entries.
    bench::BenchDevice& device_ = sharedDevice();
    // The bench installs the bundle itself, not velmo run.
    SettingsApp app_{foundation::TrustedCode::anyModule()};
};

std::optional<NSIndexPath> rowLabelled(PSListController& pane, std::string_view label) {
    for (const auto& specifier : pane.specifiers()) {
        if (specifier->name() == label)
            return pane.indexPathForSpecifier(*specifier);
    }
    return std::nullopt;
}

// The sub-pane a tap on the root pane's row opens, drawn.
std::shared_ptr<PSListController> tapRow(PSListController& root, std::string_view label) {
    auto row = rowLabelled(root, label);
    if (!row || !root.table()->userSelectRow(*row))
        return nullptr;
    auto shown =
        std::dynamic_pointer_cast<PSListController>(root.navigationController()->topViewController());
    if (shown)
        shown->table()->layoutIfNeeded();
    return shown;
}

void openRootPane(benchmark::State& state, MainFile mainFile) {
    PaneDevice device(mainFile);
    for (auto _ : state) {
        if (mainFile == MainFile::HeavyChangedBeforeEachOpen) {
            state.PauseTiming();
            device.touchMainFile();
            state.ResumeTiming();
        }
        auto root = device.openRoot();
        if (!root) {
            state.SkipWithError("the root pane did not open");
            break;
        }
        state.PauseTiming();
        device.closeRoot();
        state.ResumeTiming();
    }
}

void openSubPane(benchmark::State& state, const char* link, MainFile mainFile) {
    PaneDevice device(mainFile);
    auto root = device.openRoot();
    for (auto _ : state) {
        if (mainFile == MainFile::HeavyChangedBeforeEachOpen) {
            state.PauseTiming();
            device.touchMainFile();
            state.ResumeTiming();
        }
        auto shown = root ? tapRow(*root, link) : nullptr;
        if (!shown || shown->specifiers().empty()) {
            state.SkipWithError("the sub-pane did not open");
            break;
        }
        state.PauseTiming();
        root->navigationController()->userTapBack();
        state.ResumeTiming();
    }
}

// Flips Banners' first switch back and forth: the value written to the main file, the
// notification posted, the rows that depend on it shown or hidden.
void flipSwitch(benchmark::State& state, MainFile mainFile) {
    PaneDevice device(mainFile);
    auto root = device.openRoot();
    auto banners = root ? tapRow(*root, "Banners") : nullptr;
    auto row = banners ? rowLabelled(*banners, "Custom Banners") : std::nullopt;
    auto cell =
        row ? std::dynamic_pointer_cast<PSSwitchTableCell>(banners->table()->cellForRowAtIndexPath(*row))
            : nullptr;
    if (!cell) {
        state.SkipWithError("no switch to flip");
        return;
    }
    for (auto _ : state) {
        cell->control()->userSetOn(!cell->control()->isOn());
        banners->table()->layoutIfNeeded();
    }
}

void configure(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(openRootPane, heavy, MainFile::Heavy)->Apply(configure);
BENCHMARK_CAPTURE(openRootPane, heavyChanged, MainFile::HeavyChangedBeforeEachOpen)->Apply(configure);
BENCHMARK_CAPTURE(openRootPane, none, MainFile::None)->Apply(configure);
BENCHMARK_CAPTURE(openSubPane, Banners_heavy, "Banners", MainFile::Heavy)->Apply(configure);
BENCHMARK_CAPTURE(openSubPane, Banners_heavyChanged, "Banners", MainFile::HeavyChangedBeforeEachOpen)
    ->Apply(configure);
BENCHMARK_CAPTURE(openSubPane, Banners_none, "Banners", MainFile::None)->Apply(configure);
BENCHMARK_CAPTURE(openSubPane, DoNotDisturb_heavy, "Do Not Disturb", MainFile::Heavy)->Apply(configure);
BENCHMARK_CAPTURE(openSubPane, Display_heavy, "Display", MainFile::Heavy)->Apply(configure);
BENCHMARK_CAPTURE(openSubPane, LockScreen_heavy, "Lock Screen", MainFile::Heavy)->Apply(configure);
BENCHMARK_CAPTURE(openSubPane, Time_heavy, "Time", MainFile::Heavy)->Apply(configure);
BENCHMARK_CAPTURE(flipSwitch, Banners_heavy, MainFile::Heavy)->Apply(configure);
BENCHMARK_CAPTURE(flipSwitch, Banners_none, MainFile::None)->Apply(configure);

std::optional<bench::MedianReporter::Goal> goalOf(const std::string& name) {
    if (name.starts_with("flipSwitch"))
        return bench::MedianReporter::Goal{"under 30 ms", 30};
    if (name.ends_with("heavyChanged"))
        return bench::MedianReporter::Goal{"under 50 ms", 50};
    return bench::MedianReporter::Goal{"under 8 ms", 8};
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // As the Settings host does, a file just written is confirmed in the background, and
    // freed memory is kept for reuse.
    foundation::PropertyListCache::shared().confirmInBackground();
    foundation::FreedMemory::keepForReuse();
    bench::MedianReporter reporter("panes: ", &goalOf);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
