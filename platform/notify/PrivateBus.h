#pragma once

// A private dbus-daemon for the device and for tests: private to this user (its socket
// in a 0700 folder, EXTERNAL authentication), and within it every peer is trusted.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace notify {

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon with its configuration in folder (made 0700) and returns the
    // address to join. The daemon also ends when the thread that started it ends. When it
    // ended before it was ready, hasExited() says so afterwards.
    foundation::Result<std::string> start(const std::filesystem::path& folder);
    void stop();
    const std::string& address() const { return address_; }
    pid_t pid() const { return daemon_; }
    // Reaps the daemon if it has ended (killed, crashed); true once it has. A supervisor
    // that sees this starts a new bus.
    bool hasExited();
    // How it ended ("signal 9"), once it has.
    std::string exitDescription() const;

    // folder/bus.socket, or, when that is longer than the 99 bytes dbus-daemon takes, a
    // socket in a short folder under $XDG_RUNTIME_DIR (else /tmp) named after folder.
    static std::filesystem::path socketPathFor(const std::filesystem::path& folder);

private:
    pid_t daemon_ = -1;
    bool exited_ = false;
    int waitStatus_ = 0;
    std::string address_;
    std::filesystem::path socketPath_;
};

} // namespace notify
