// The device's backboardd stand-in, installed as "<root>/usr/libexec/backboardd". On a
// device it owns the screen and input and its death restarts the user interface; here
// it only runs until it is killed (a respring, by the device's killall) or told to
// stop, and the launcher, as the device's launchd, restarts the user interface when it
// dies. It finds its device from its own location.

#include "hosts/device/DevicePaths.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

int main() {
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    std::optional<fs::path> root =
        error ? std::nullopt : device::rootOfInstalledProgram(program, device::backboarddPath);
    if (!root) {
        std::fprintf(stderr, "velmo-backboardd: not installed as /usr/libexec/backboardd of a device root\n");
        return 1;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    std::printf("velmo-backboardd: running for the device at %s\n", root->c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
