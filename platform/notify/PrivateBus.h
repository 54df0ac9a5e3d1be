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
    // address to join. The daemon also ends when the thread that started it ends.
    foundation::Result<std::string> start(const std::filesystem::path& folder);
    void stop();
    const std::string& address() const { return address_; }

    // folder/bus.socket, or, when that is longer than the 99 bytes dbus-daemon takes, a
    // socket in a short folder under $XDG_RUNTIME_DIR (else /tmp) named after folder.
    static std::filesystem::path socketPathFor(const std::filesystem::path& folder);

private:
    pid_t daemon_ = -1;
    std::string address_;
    std::filesystem::path socketPath_;
};

} // namespace notify
