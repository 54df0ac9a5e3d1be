#pragma once

// `velmo ctl`'s side of the display's HTTP interface: the current screen description
// and inputs, with the per-boot token as a bearer credential.

#include "hosts/device/DeviceTicket.h"
#include "platform/foundation/Result.h"

#include <memory>
#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

namespace launcher {

class DisplayClient {
public:
    explicit DisplayClient(const device::DeviceTicket& ticket);
    ~DisplayClient();

    // Io when the display does not answer (not started yet, or restarting).
    foundation::Result<nlohmann::json> screen();
    // The display's own message when it refuses the input ("nothing called … is on the
    // screen"), as an Invalid or Refused error.
    foundation::Result<nlohmann::json> input(const nlohmann::json& command);

private:
    std::unique_ptr<httplib::Client> client_;
    int port_;
};

} // namespace launcher
