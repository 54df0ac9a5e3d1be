#pragma once

// The device's launchd: it starts the device's bus and the user interface (the
// backboardd stand-in, the SpringBoard host and the Settings host, which serves the
// display), hands on what they print, and when backboardd dies (a respring, by the
// device's killall) or a host ends by itself, restarts the whole user interface, with the
// display on the same port and token, as the device restarts SpringBoard and every app.
// When the bus daemon ends, the user interface goes down and comes back on a new bus.
// The display's listening socket is the launcher's: each Settings host serves on a copy
// of it, so the port is never free while the device runs, and connections made during a
// restart wait for the next host.

#include "hosts/device/BuildOutputs.h"
#include "hosts/velmo/ChildProcess.h"
#include "hosts/velmo/JournalService.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/TrustedCode.h"
#include "platform/notify/PrivateBus.h"

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace launcher {

class Launchd {
public:
    struct Configuration {
        device::BuildOutputs build;
        std::filesystem::path root;
        // Where the bus daemon keeps its configuration and, if it fits, its socket.
        std::filesystem::path busFolder;
        // Called whenever a bus has started, before any host joins it, with its address:
        // whoever else uses the bus joins it here. An error stops the device.
        std::function<foundation::Result<void>(const std::string& busAddress)> busStarted;
        // The display's listening socket, which stays open as long as the launcher.
        int displaySocket = -1;
        // The modules the hosts may load, handed to them in their environment.
        foundation::TrustedCode trustedCode;
        std::string token;
        // Where processes starting and ending are journaled; none in tests without a journal.
        JournalService* journal = nullptr;
    };

    // signals: a non-blocking signalfd for SIGINT, SIGTERM and SIGCHLD, which the
    // caller blocked.
    Launchd(Configuration configuration, int signals);
    ~Launchd();
    Launchd(const Launchd&) = delete;
    Launchd& operator=(const Launchd&) = delete;

    // Starts the bus and the user interface and returns once the display answers.
    foundation::Result<void> boot();
    // Supervises until SIGINT or SIGTERM; an error when the user interface cannot be
    // brought back.
    foundation::Result<void> run();

private:
    foundation::Result<void> startUserInterface();
    void stopUserInterface();
    foundation::Result<void> respring(const ChildProcess& ended);
    foundation::Result<void> startBus();
    foundation::Result<void> restartOnNewBus();
    // Counts one more restart that nobody asked for; false when there were too many lately.
    bool mayRestartAgain();
    foundation::Result<void> startHost(std::unique_ptr<ChildProcess>& slot, std::string name,
                                       const std::filesystem::path& program,
                                       const std::vector<std::string>& arguments,
                                       ChildProcess::Options options = {});
    foundation::Result<void> waitUntil(const std::function<bool()>& isReady, const std::string& what);
    // Waits up to timeout for a signal or output, and handles what came.
    void turn(std::chrono::milliseconds timeout);
    void readSignals();
    void handOnOutput(ChildProcess& child);
    void journal(const char* kind, const ChildProcess& process, foundation::Dictionary details);
    ChildProcess* firstExited();

    Configuration configuration_;
    int signals_;
    bool stopRequested_ = false;
    // Before the hosts, so they stop before it does.
    notify::PrivateBus bus_;
    std::unique_ptr<ChildProcess> backboardd_;
    std::unique_ptr<ChildProcess> springBoard_;
    std::unique_ptr<ChildProcess> settings_;
    // Hosts that printed their "ready" line.
    std::set<const ChildProcess*> ready_;
    std::deque<std::chrono::steady_clock::time_point> restarts_;
};

} // namespace launcher
