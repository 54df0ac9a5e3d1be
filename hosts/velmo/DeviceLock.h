#pragma once

// One `velmo run` per device root: an exclusive lock on a file of the root, held for the
// launcher's life. The kernel releases it when the launcher ends, however it ends, so a
// crashed launcher never leaves the device locked.

#include "platform/foundation/Result.h"

#include <filesystem>

namespace launcher {

class DeviceLock {
public:
    // Refused when another process holds the lock.
    static foundation::Result<DeviceLock> acquire(const std::filesystem::path& file);

    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&&) = delete;
    ~DeviceLock();

private:
    explicit DeviceLock(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
};

} // namespace launcher
