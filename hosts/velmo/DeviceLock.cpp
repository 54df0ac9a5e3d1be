/*
 * Takes an exclusive, non-blocking flock on a file in the device's folder and ties it to the life
 * of one object. acquire opens the file, tries the lock and hands the descriptor to a DeviceLock,
 * whose destructor closes it and so releases the lock.
 */
#include "hosts/velmo/DeviceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace launcher {

using foundation::Error;

foundation::Result<DeviceLock> DeviceLock::acquire(const foundation::FolderHandle& folder,
                                                   std::string_view name) {
    const std::filesystem::path file = folder.path() / name;
    // Close-on-exec: a child that kept the descriptor would keep the device locked.
    int descriptor = ::openat(folder.descriptor(), std::string(name).c_str(),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        std::string reason = errno == ELOOP ? "it is a link" : std::strerror(errno);
        return Error{Error::Kind::Io, "cannot open " + file.string() + ": " + reason};
    }
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // close may change errno, so the reason is kept first.
        int failure = errno;
        ::close(descriptor);
        if (failure == EWOULDBLOCK)
            return Error{Error::Kind::Refused, "the device is in use"};
        return Error{Error::Kind::Io, "cannot lock " + file.string() + ": " + std::strerror(failure)};
    }
    return DeviceLock(descriptor);
}

// The source is left at -1, so its destructor closes nothing and the lock survives the move.
DeviceLock::DeviceLock(DeviceLock&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
}

DeviceLock::~DeviceLock() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

} // namespace launcher
