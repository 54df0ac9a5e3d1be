#pragma once

// What tells one state of a file from another without reading it: the device and inode
// (an atomic replacement makes a new inode), the size, and the modification and
// status-change times in nanoseconds (a write in place changes the status-change time,
// which no program can set back).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace foundation {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    static FileIdentity of(const struct stat& status);
    // Following links; nullopt when the path names nothing (or cannot be inspected).
    static std::optional<FileIdentity> ofPath(const std::filesystem::path& path);

    // The later of the two times, on the real-time clock.
    std::int64_t lastChangeNanoseconds() const;
    bool operator==(const FileIdentity&) const = default;
};

} // namespace foundation
