/*
 * Reduces a stat() result to device, inode, size and two times in nanoseconds.
 */
#include "platform/foundation/FileIdentity.h"

#include <algorithm>

namespace foundation {

namespace {

std::int64_t nanoseconds(const timespec& time) {
    // Widened before multiplying; 2 s and 5 ns give 2'000'000'005.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

FileIdentity FileIdentity::of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

std::optional<FileIdentity> FileIdentity::ofPath(const std::filesystem::path& path) {
    // stat() follows links, so a link yields its target's identity.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return of(status);
}

std::int64_t FileIdentity::lastChangeNanoseconds() const {
    // Setting the modified time back still updates the changed time, so the later one counts.
    return std::max(modifiedNanoseconds, changedNanoseconds);
}

} // namespace foundation
