#pragma once

// A command's time on the running device's bus: it joins the bus of the device in the
// current root, so the command's posts reach the device and what it does is journaled
// like any process's, and on leaving it sends what is still queued.

#include "platform/foundation/Result.h"
#include "platform/notify/JournalRelay.h"

#include <memory>
#include <optional>

namespace launcher {

class DeviceBusSession {
public:
    // Missing when no device runs in the current root.
    static foundation::Result<std::unique_ptr<DeviceBusSession>> join();
    ~DeviceBusSession();
    DeviceBusSession(const DeviceBusSession&) = delete;
    DeviceBusSession& operator=(const DeviceBusSession&) = delete;

private:
    DeviceBusSession() = default;
    std::optional<notify::JournalRelay> relay_;
};

} // namespace launcher
