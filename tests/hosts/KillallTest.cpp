// The device's killall: it takes exactly "-9 backboardd" and ends the backboardd of its
// own device, found through the id its launcher recorded, and nothing else.

#include "hosts/device/DevicePaths.h"
#include "hosts/velmo/ChildProcess.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/Process.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>

namespace fs = std::filesystem;
using launcher::ChildProcess;

namespace {

constexpr auto patience = std::chrono::seconds(10);

fs::path inRoot(const fs::path& root, std::string_view devicePath) {
    return root / fs::path(devicePath).relative_path();
}

// A device root with the stand-ins installed and its backboardd running.
class Device {
public:
    Device() {
        for (auto [program, devicePath] : {std::pair{VELMO_KILLALL, device::killallPath},
                                           std::pair{VELMO_BACKBOARDD, device::backboarddPath}}) {
            fs::create_directories(inRoot(root(), devicePath).parent_path());
            fs::copy_file(program, inRoot(root(), devicePath));
        }
        fs::create_directories(inRoot(root(), device::runFolderPath));
        auto started = ChildProcess::start("backboardd", inRoot(root(), device::backboarddPath), {});
        if (started)
            backboardd = std::move(*started);
        awaitRunning();
        recordPid(backboardd ? backboardd->pid() : 0);
    }

    const fs::path& root() const { return folder.path(); }

    void recordPid(pid_t pid) { std::ofstream(inRoot(root(), device::backboarddPidPath)) << pid << "\n"; }

    // The exit status of the device's killall, started as the respring starts it.
    int killall(const std::vector<std::string>& arguments) {
        auto status = foundation::Process::spawnHost(inRoot(root(), device::killallPath), arguments);
        EXPECT_TRUE(status) << status.error().message;
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    bool backboarddEnds() {
        auto deadline = std::chrono::steady_clock::now() + patience;
        while (!backboardd->hasExited()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    testsupport::TemporaryFolder folder;
    std::unique_ptr<ChildProcess> backboardd;

private:
    // Its first line comes after exec, so from then on it runs the installed program.
    void awaitRunning() {
        bool running = false;
        auto deadline = std::chrono::steady_clock::now() + patience;
        while (backboardd && !running && std::chrono::steady_clock::now() < deadline) {
            pollfd output{backboardd->outputDescriptor(), POLLIN, 0};
            ::poll(&output, 1, 100);
            backboardd->readOutput(
                [&](std::string_view line) { running = line.starts_with("velmo-backboardd:"); });
        }
        ASSERT_TRUE(running);
    }
};

TEST(Killall, RespringEndsTheDevicesBackboardd) {
    Device device;
    ASSERT_TRUE(device.backboardd);
    EXPECT_EQ(device.killall({"killall", "-9", "backboardd"}), 0);
    ASSERT_TRUE(device.backboarddEnds());
    EXPECT_EQ(device.backboardd->exitDescription(), "signal 9");
}

TEST(Killall, AnyOtherArgumentsAreAUsageError) {
    Device device;
    const std::vector<std::vector<std::string>> wrong = {
        {"killall"},
        {"killall", "backboardd"},
        {"killall", "-9"},
        {"killall", "-9", "SpringBoard"},
        {"killall", "-15", "backboardd"},
        {"killall", "-9", "backboardd", "SpringBoard"},
    };
    for (const auto& arguments : wrong)
        EXPECT_EQ(device.killall(arguments), 2) << arguments.size();
    EXPECT_FALSE(device.backboardd->hasExited());
}

TEST(Killall, NeverEndsAProcessOfAnotherDevice) {
    Device device;
    Device other;
    // The id of the other device's backboardd in this device's record: not this device's.
    device.recordPid(other.backboardd->pid());
    EXPECT_EQ(device.killall({"killall", "-9", "backboardd"}), 1);
    EXPECT_FALSE(other.backboardd->hasExited());

    // Nor a process that is no backboardd at all, such as the test itself.
    device.recordPid(::getpid());
    EXPECT_EQ(device.killall({"killall", "-9", "backboardd"}), 1);

    fs::remove(inRoot(device.root(), device::backboarddPidPath));
    EXPECT_EQ(device.killall({"killall", "-9", "backboardd"}), 1);
    EXPECT_FALSE(device.backboardd->hasExited());
}

TEST(Killall, OutsideADeviceRootItEndsNothing) {
    Device device;
    auto status = foundation::Process::spawnHost(VELMO_KILLALL, {"killall", "-9", "backboardd"});
    ASSERT_TRUE(status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_FALSE(device.backboardd->hasExited());
}

} // namespace
