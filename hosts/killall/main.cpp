// The device's "/usr/bin/killall". It knows the one job the device gives it, the
// respring "killall -9 backboardd", and ends the backboardd of its own device only:
// the process whose id the device's launcher keeps in "/var/run/backboardd.pid",
// checked to be running the device's "/usr/libexec/backboardd". It never looks for a
// process by name on this machine. The launcher then restarts the user interface.
//
// It finds its device from its own location, "<root>/usr/bin/killall".

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int usageStatus = 2;
constexpr int noMatchStatus = 1;

bool isRespring(int argc, char** argv) {
    return argc == 3 && std::string_view(argv[1]) == "-9" && std::string_view(argv[2]) == "backboardd";
}

std::optional<fs::path> ownDevice() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return device::rootOfInstalledProgram(program, device::killallPath);
}

std::optional<pid_t> recordedBackboardd() {
    std::ifstream file(*foundation::DeviceRoot::resolve(device::backboarddPidPath));
    std::string text;
    if (!std::getline(file, text) || text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    pid_t pid = std::stoi(text);
    return pid > 1 ? std::optional<pid_t>(pid) : std::nullopt;
}

bool runsDeviceBackboardd(pid_t pid) {
    std::error_code error;
    fs::path running = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error)
        return false;
    fs::path installed = fs::canonical(*foundation::DeviceRoot::resolve(device::backboarddPath), error);
    return !error && running == installed;
}

// The process is held through a pidfd from before the check to the signal, so an id
// that a new process took over meanwhile is never signalled.
bool killDeviceBackboardd(pid_t pid) {
    int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return false;
    bool killed =
        runsDeviceBackboardd(pid) && ::syscall(SYS_pidfd_send_signal, process, SIGKILL, nullptr, 0) == 0;
    ::close(process);
    return killed;
}

} // namespace

int main(int argc, char** argv) {
    if (!isRespring(argc, argv)) {
        std::fprintf(stderr, "usage: killall -9 backboardd\n"
                             "(this device's killall restarts its user interface and does nothing else)\n");
        return usageStatus;
    }
    std::optional<fs::path> root = ownDevice();
    if (!root) {
        std::fprintf(stderr, "killall: not installed as /usr/bin/killall of a device root\n");
        return noMatchStatus;
    }
    foundation::DeviceRoot::setCurrent(*root);
    std::optional<pid_t> backboardd = recordedBackboardd();
    if (!backboardd || !killDeviceBackboardd(*backboardd)) {
        std::fprintf(stderr, "No matching processes belonging to you were found\n");
        return noMatchStatus;
    }
    return 0;
}
