#pragma once

// The ways another writer can change a file behind a reader's back, for tests that check
// that the next read sees every one of them: each turns the file's bytes into new bytes
// of the same length, so no change shows in the size alone.

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct FileChange {
    const char* what;
    void (*apply)(const std::filesystem::path& file, const std::string& bytes);
};

namespace filechanges {

inline timespec modificationTimeOf(const std::filesystem::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    return status.st_mtim;
}

// Back to a modification time, as `touch -d` does; the status-change time moves on.
inline void setModificationTime(const std::filesystem::path& file, timespec time) {
    const timespec times[] = {{0, UTIME_OMIT}, time};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

inline void writeInPlace(const std::filesystem::path& file, const std::string& bytes) {
    std::fstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
}

} // namespace filechanges

inline const std::vector<FileChange>& fileChanges() {
    using namespace filechanges;
    static const std::vector<FileChange> changes{
        {"atomic replacement with the old modification time",
         [](const std::filesystem::path& file, const std::string& bytes) {
             timespec before = modificationTimeOf(file);
             std::filesystem::path replacement = file.string() + ".new";
             std::ofstream(replacement, std::ios::binary) << bytes;
             setModificationTime(replacement, before);
             std::filesystem::rename(replacement, file);
         }},
        {"rewrite in place within the same second", &writeInPlace},
        {"rewrite in place, then touch -d back to the old modification time",
         [](const std::filesystem::path& file, const std::string& bytes) {
             timespec before = modificationTimeOf(file);
             writeInPlace(file, bytes);
             setModificationTime(file, before);
         }},
    };
    return changes;
}

} // namespace testsupport
