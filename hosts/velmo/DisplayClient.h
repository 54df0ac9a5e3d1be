#pragma once

// `velmo ctl`'s side of the display's HTTP interface: the current screen description
// and inputs, with the per-boot token as a bearer credential.

#include "hosts/device/DeviceTicket.h"
#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>
#include <string>

namespace launcher {

class DisplayClient {
public:
    explicit DisplayClient(const device::DeviceTicket& ticket);

    // Io when the display does not answer (not started yet, or restarting); Refused with
    // the launcher's reason when the device has stopped; Timeout while the device is too
    // busy to describe its screen (a download).
    foundation::Result<nlohmann::json> screen();
    // The display's own message when it refuses the input ("nothing called … is on the
    // screen"), as an Invalid or Refused error. An input that the device is slow to run
    // (a download it starts) is waited for, up to the longest a download takes, with a
    // word on standard error.
    foundation::Result<nlohmann::json> input(const nlohmann::json& command);

private:
    foundation::Result<nlohmann::json> exchange(const std::string& path, const std::string* body);

    std::string address_;
    std::string authorization_;
    int port_;
};

} // namespace launcher
