#pragma once

// How `velmo ctl`, `velmo monitor` and tests find a running device: a file in its root
// ("/var/run/velmo-display.json") that only this user can read, made exclusively by
// the launcher at boot and removed when it stops. It holds the display's port and
// per-boot token and the address of the device's bus.

#include "platform/foundation/Result.h"

#include <string>
#include <sys/types.h>

namespace device {

struct DeviceTicket {
    int port = 0;
    std::string token;
    std::string busAddress;
    pid_t launcher = 0;

    // Creates the file in the current device root with mode 0600; fails when it exists,
    // a link included.
    foundation::Result<void> create() const;
    // Writes it in place of the ticket there, in one step, with mode 0600: a reader sees
    // the old ticket or the new one, never none.
    foundation::Result<void> replace() const;
    // The ticket of the current device root; Missing when no device runs there (no
    // ticket, or its launcher has gone).
    static foundation::Result<DeviceTicket> read();
    static void remove();

    // The display's address with the token, as the launcher prints it.
    std::string displayAddress() const;
};

} // namespace device
