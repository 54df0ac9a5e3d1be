#include "hosts/device/DeviceReset.h"

#include "hosts/device/DevicePaths.h"

#include <vector>

namespace device::devicereset {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::Result;

bool isDeviceRoot(const fs::path& root) {
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(root / fs::path(lockPath).relative_path(), error));
}

Error notADeviceRoot(const fs::path& root) {
    return Error{Error::Kind::Refused,
                 root.string() + " is not a device root that velmo run has used; nothing was removed"};
}

namespace {

// Removes everything in folder but the kept paths (relative to root) and the folders on
// their way; a link is removed as a link.
Result<void> removeAllBut(const fs::path& root, const fs::path& folder, const std::vector<fs::path>& kept) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        fs::path relative = entry.path().lexically_relative(root);
        bool isKept = false, leadsToKept = false;
        for (const fs::path& path : kept) {
            isKept = isKept || relative == path;
            leadsToKept = leadsToKept || (relative != path && isOnTheWayTo(relative, path));
        }
        if (isKept)
            continue;
        std::error_code removal;
        if (leadsToKept && entry.is_directory(removal) && !entry.is_symlink(removal)) {
            if (auto inner = removeAllBut(root, entry.path(), kept); !inner)
                return inner;
            continue;
        }
        fs::remove_all(entry.path(), removal);
        if (removal)
            return Error{Error::Kind::Io,
                         "cannot remove " + entry.path().string() + ": " + removal.message()};
    }
    if (error)
        return Error{Error::Kind::Io, "cannot read " + folder.string() + ": " + error.message()};
    return {};
}

} // namespace

Result<void> reset(const fs::path& root, bool keepApplications) {
    if (!isDeviceRoot(root))
        return notADeviceRoot(root);
    // The lock file stays: a launcher that starts meanwhile must find the lock held, not
    // make a new file and lock that.
    std::vector<fs::path> kept{fs::path(lockPath).relative_path()};
    if (keepApplications)
        kept.push_back(fs::path(applicationsPath).relative_path());
    return removeAllBut(root, root, kept);
}

} // namespace device::devicereset
