#pragma once

// One `velmo run` per device root: an exclusive lock on a file of the root, held for the
// launcher's life. The kernel releases it when the launcher ends, however it ends, so a
// crashed launcher never leaves the device locked.

#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/Result.h"

#include <string_view>

namespace launcher {

class DeviceLock {
public:
    // The lock on the file `name` of folder, made when missing. The file outlives the
    // launcher (removing it would let two launchers lock two files of one name), so it
    // is opened without O_EXCL, but never through a link. Refused when another process
    // holds the lock.
    static foundation::Result<DeviceLock> acquire(const foundation::FolderHandle& folder,
                                                  std::string_view name);

    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&&) = delete;
    ~DeviceLock();

private:
    explicit DeviceLock(int descriptor) : descriptor_(descriptor) {}

    int descriptor_ = -1;
};

} // namespace launcher
