// The app-list exchange as the picker sees it, over a private bus with the real
// SpringBoard host and its injected VelmoApplist: request, accepted answer, table
// reloaded (heights of every row, cells of the visible ones), for 100, 1,000 and 10,000
// apps. Beside it, in the same run, a bare sd-bus signal round trip carrying as many
// bytes as the answer's user info. Then one search keystroke on 10,000 apps.
//
// Goals: the exchange within 2x of the bare round trip, a keystroke under 2 ms, and a
// cost per n log n that does not grow.

#include "bench/support/BareSignalRoundTrip.h"
#include "bench/support/Figure.h"
#include "bench/support/GeneratedDevice.h"
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/notify/PrivateBus.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UISearchController.h"
#include "platform/uikit/UITableView.h"
#include "prefs/applist/VLMAppListViewController.h"
#include "tests/springboard/SpringBoardHost.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using foundation::Dictionary;
using foundation::RunLoop;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t appCounts[] = {100, 1000, 10000};
constexpr std::size_t keystrokeAppCount = 10000;
constexpr double exchangeGoalRatio = 2.0;
constexpr double keystrokeGoalMicroseconds = 2000;
// Typing "app 1" and deleting it again, one keystroke at a time.
constexpr const char* keystrokeTexts[] = {"a", "ap", "app", "app ", "app 1", "app ", "app", "ap", "a", ""};

// The generated apps and the VelmoApplist module with its filter, so that the SpringBoard
// host answers with exactly GeneratedDevice::appList(count).
bool installDevice(const std::filesystem::path& folder, std::size_t count) {
    auto modules = folder / "Library/MobileSubstrate/DynamicLibraries";
    std::error_code error;
    return GeneratedDevice::installApps(folder, count) &&
           (std::filesystem::create_directories(modules, error), !error) &&
           std::filesystem::copy_file(VELMO_APPLIST_MODULE, modules / "VelmoApplist.dylib", error) &&
           std::filesystem::copy_file(VELMO_APPLIST_FILTER, modules / "VelmoApplist.plist", error);
}

double medianOf(std::vector<double> samples) {
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

// The median time of count runs of step, in microseconds; nullopt when a run failed.
std::optional<double> medianMicroseconds(int count, const std::function<bool()>& step) {
    std::vector<double> samples;
    for (int index = 0; index < count; ++index) {
        auto start = Clock::now();
        if (!step())
            return std::nullopt;
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return medianOf(std::move(samples));
}

// Asks again and waits until the picker has accepted the fresh answer and redrawn.
bool exchange(VLMAppListViewController& picker, std::size_t appCount) {
    Dictionary previous = picker.fullAppList();
    picker.getAppList();
    bool accepted = RunLoop::main().runUntil(
        [&] {
            return !picker.fullAppList().isSameObject(previous) && picker.fullAppList().size() == appCount;
        },
        20s);
    picker.tableView()->layoutIfNeeded();
    return accepted;
}

struct ExchangeFigures {
    std::size_t payloadSize = 0;
    double bare = 0;
    double exchange = 0;
    // The picker's own share: accepting a fresh list, sorting it and redrawing.
    double accept = 0;
};

bool accept(VLMAppListViewController& picker, const Dictionary& appList) {
    picker.recieveAppList(appList);
    picker.tableView()->layoutIfNeeded();
    return picker.identifiers().size() == appList.size();
}

std::optional<ExchangeFigures> measureExchange(BareSignalRoundTrip& bare, const std::string& busAddress,
                                               std::size_t appCount) {
    testsupport::TemporaryFolder device;
    if (!installDevice(device.path(), appCount))
        return std::nullopt;
    foundation::DeviceRoot::setCurrent(device.path());
    // The module as velmo run records it, so the host loads it.
    foundation::TrustedCode trusted;
    if (!trusted.add("/Library/MobileSubstrate/DynamicLibraries/VelmoApplist.dylib",
                     device.path() / "Library/MobileSubstrate/DynamicLibraries/VelmoApplist.dylib"))
        return std::nullopt;
    SpringBoardHost springBoard(device.path(), busAddress, trusted);
    if (!springBoard.waitForOutput("ready\n")) {
        std::fprintf(stderr, "bench_applist: the SpringBoard host did not start:\n%s",
                     springBoard.output().c_str());
        return std::nullopt;
    }
    Dictionary appList = GeneratedDevice::appList(appCount);
    ExchangeFigures figures;
    figures.payloadSize = foundation::BinaryPropertyListWriter::write(appList).size();

    auto picker = VLMAppListViewController::make(nullptr);
    // The answer to the picker's own request comes before any timing, so each timed
    // request meets its own answer.
    if (!RunLoop::main().runUntil([&] { return picker->fullAppList().size() == appCount; }, 20s))
        return std::nullopt;
    int count = appCount >= 10000 ? 15 : 50;
    // Alternating rounds, so a change of machine load touches both alike.
    constexpr int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        auto bareTime = medianMicroseconds(count, [&] { return bare.roundTrip(figures.payloadSize, 10s); });
        auto exchangeTime = medianMicroseconds(count, [&] { return exchange(*picker, appCount); });
        std::vector<Dictionary> freshLists(static_cast<std::size_t>(count));
        for (Dictionary& fresh : freshLists)
            fresh = appList.deepCopy();
        std::size_t next = 0;
        auto acceptTime = medianMicroseconds(count, [&] { return accept(*picker, freshLists[next++]); });
        if (!bareTime || !exchangeTime || !acceptTime)
            return std::nullopt;
        figures.bare += *bareTime / rounds;
        figures.exchange += *exchangeTime / rounds;
        figures.accept += *acceptTime / rounds;
    }
    endAppListReceiving();
    return figures;
}

// One keystroke: the search bar's text changes, the picker filters, sorts and redraws.
double measureKeystroke() {
    testsupport::TemporaryFolder device;
    foundation::DeviceRoot::setCurrent(device.path());
    notify::NotificationTransport::useInProcess();
    auto picker = VLMAppListViewController::make(nullptr);
    picker->recieveAppList(GeneratedDevice::appList(keystrokeAppCount));
    picker->tableView()->layoutIfNeeded();
    UISearchBar& bar = *picker->searchController()->searchBar();
    std::size_t next = 0;
    auto keystroke = [&] {
        bar.userSetText(keystrokeTexts[next++ % std::size(keystrokeTexts)]);
        picker->tableView()->layoutIfNeeded();
        return true;
    };
    auto median = medianMicroseconds(20 * static_cast<int>(std::size(keystrokeTexts)), keystroke);
    endAppListReceiving();
    return *median;
}

pid_t startBareResponder(const std::string& address) {
    pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        BareSignalRoundTrip::runResponder(address);
    }
    return child;
}

bool awaitBareResponder(BareSignalRoundTrip& bare) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (bare.roundTrip(16, 100ms))
            return true;
    }
    return false;
}

int runExchanges(const std::string& busAddress) {
    BareSignalRoundTrip bare(busAddress);
    if (!awaitBareResponder(bare) || !notify::NotificationTransport::useBus(busAddress)) {
        std::fprintf(stderr, "bench_applist: could not reach the bus\n");
        return 1;
    }
    std::printf("%-6s %10s %12s %14s %8s %12s %18s\n", "apps", "bytes", "bare (us)", "exchange (us)", "ratio",
                "picker (us)", "picker ns/n log2 n");
    std::vector<bench::Figure> rows;
    for (std::size_t appCount : appCounts) {
        auto figures = measureExchange(bare, busAddress, appCount);
        if (!figures) {
            std::fprintf(stderr, "bench_applist: the exchange of %zu apps failed\n", appCount);
            return 1;
        }
        double nLogN = static_cast<double>(appCount) * std::log2(static_cast<double>(appCount));
        std::printf("%-6zu %10zu %12.1f %14.1f %7.2fx %12.1f %18.2f\n", appCount, figures->payloadSize,
                    figures->bare, figures->exchange, figures->exchange / figures->bare, figures->accept,
                    1000 * figures->accept / nLogN);
        double ratio = figures->exchange / figures->bare;
        rows.push_back({"app-list exchange, " + std::to_string(appCount) + " apps",
                        bench::Figure::time(figures->exchange),
                        "bare sd-bus round trip " + bench::Figure::time(figures->bare),
                        bench::Figure::number(ratio, 2) + "x its time",
                        "at most " + bench::Figure::number(exchangeGoalRatio, 1) + "x",
                        ratio <= exchangeGoalRatio});
        rows.push_back({"picker takes the list, " + std::to_string(appCount) + " apps",
                        bench::Figure::time(figures->accept),
                        "",
                        "",
                        "",
                        {}});
    }
    for (const bench::Figure& row : rows)
        row.print();
    notify::NotificationTransport::useInProcess();
    return 0;
}

} // namespace

int main() {
    // As the Settings host, whose picker this process plays.
    foundation::FreedMemory::keepForReuse();
    int status = 0;
    {
        testsupport::TemporaryFolder busFolder;
        notify::PrivateBus bus;
        auto address = bus.start(busFolder.path() / "bus");
        if (!address) {
            std::fprintf(stderr, "bench_applist: %s\n", address.error().message.c_str());
            return 1;
        }
        // Forked before this process starts any thread or connection of its own.
        pid_t responder = startBareResponder(*address);
        status = runExchanges(*address);
        ::kill(responder, SIGTERM);
        ::waitpid(responder, nullptr, 0);
    }
    if (status != 0)
        return status;
    double keystroke = measureKeystroke();
    std::printf("one search keystroke on %zu apps: %.1f us (median)\n", keystrokeAppCount, keystroke);
    bench::Figure{"one search keystroke, " + std::to_string(keystrokeAppCount) + " apps",
                  bench::Figure::time(keystroke),
                  "",
                  "",
                  "under " + bench::Figure::time(keystrokeGoalMicroseconds),
                  keystroke < keystrokeGoalMicroseconds}
        .print();
    return 0;
}
