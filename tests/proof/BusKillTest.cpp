// The device's bus daemon killed with SIGKILL at random moments, some while the device is
// still coming back from the kill before: every time the device comes back on a new bus,
// SpringBoard and Settings talk over it, no dead daemon is left a zombie and the user's
// settings are as they were. When the bus keeps ending, the launcher gives up with a
// clear message and leaves no process of the device behind.

#include "platform/foundation/PropertyListFile.h"
#include "tests/hosts/RunningDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* busDaemon = "/usr/bin/dbus-daemon";
constexpr int randomKills = 4;
constexpr int killDelayMaximumMilliseconds = 2000;

bool isGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The running daemon other than those already killed (one may not have died yet), waited
// for while a restart is under way; nothing once the launcher has ended.
std::optional<pid_t> runningDaemon(RunningDevice& device, const std::vector<pid_t>& killed,
                                   std::chrono::seconds patience = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!device.launcher().hasExited() && std::chrono::steady_clock::now() < deadline) {
        auto daemon = device.host(busDaemon);
        if (daemon && std::find(killed.begin(), killed.end(), *daemon) == killed.end())
            return daemon;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
}

// What the launcher printed, to its end or for a few seconds more.
std::string everythingPrinted(RunningDevice& device) {
    device.waitForLine("\x01 the output's end", std::chrono::seconds(5));
    std::string output;
    for (const std::string& line : device.lines())
        output += line + "\n";
    return output;
}

void expectDone(const Outcome& outcome, const std::string& what) {
    EXPECT_EQ(outcome.status, 0) << what << ":\n" << outcome.output;
}

TEST(BusKill, TheDeviceComesBackEachTimeAndStopsCleanlyWhenTheBusKeepsEnding) {
    if (std::string missing = RunningDevice::missingPiece(); !missing.empty())
        GTEST_SKIP() << "the device cannot boot: " << missing;
    const unsigned seed = std::random_device{}();
    std::cout << "seed " << seed << "\n";
    std::mt19937 random(seed);
    RunningDevice device;
    ASSERT_TRUE(device.boot({}, launcher::ChildProcess::Errors::Captured));
    expectDone(device.ctl({"set", "Enabled", "off"}), "the Enabled switch");

    std::vector<pid_t> killed;
    for (int kill = 0; kill < randomKills; ++kill) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % killDelayMaximumMilliseconds));
        auto daemon = runningDaemon(device, killed);
        ASSERT_TRUE(daemon) << "no bus after kill " << kill << ":\n" << everythingPrinted(device);
        ::kill(*daemon, SIGKILL);
        killed.push_back(*daemon);
    }
    expectDone(device.ctl({"wait", "Enabled", "--timeout", "60"}), "the root pane after the kills");
    expectDone(device.ctl({"tap", "Notification Filter"}), "the filter list");
    device.ctl({"tap", "OK"}); // The reminder, when it shows.
    expectDone(device.ctl({"tap", "New"}), "the New button");
    expectDone(device.ctl({"wait", "Mail", "--timeout", "20"}), "SpringBoard's apps in the picker");
    auto stored = foundation::PropertyListFile::readHost(
        device.root() / "var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist");
    const foundation::Value* enabled = stored.dictionary.find("enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->asBoolean(), false);
    for (pid_t daemon : killed)
        EXPECT_TRUE(isGone(daemon)) << "daemon " << daemon << " was left a zombie";
    ASSERT_FALSE(device.launcher().hasExited());

    // Kills without pause: the launcher gives up after a few restarts within its window.
    const pid_t backboardd = *device.host("backboardd");
    // After the last one no daemon comes, though the launcher still answers on the port.
    for (int kill = 0; kill < 20; ++kill) {
        auto daemon = runningDaemon(device, killed, std::chrono::seconds(10));
        if (!daemon)
            break;
        ::kill(*daemon, SIGKILL);
        killed.push_back(*daemon);
    }
    // The display says why for a while; Ctrl-C ends the launcher at once.
    ASSERT_TRUE(device.waitForLine("velmo run: the device stopped", std::chrono::seconds(60)))
        << everythingPrinted(device);
    auto status = device.interrupt();
    const std::string output = everythingPrinted(device);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << output;
    // A kill between the daemon's start and the launcher joining it can also read as a
    // bus that cannot be started again; either way the launcher says why it stopped.
    EXPECT_TRUE(output.find("velmo run: the device's bus keeps ending (signal 9); giving up") !=
                    std::string::npos ||
                output.find("velmo run: the device's bus ended (signal 9) and cannot be started again") !=
                    std::string::npos)
        << output;
    EXPECT_TRUE(isGone(backboardd));
    for (pid_t daemon : killed)
        EXPECT_TRUE(isGone(daemon)) << "daemon " << daemon << " outlived the device";
}

} // namespace
