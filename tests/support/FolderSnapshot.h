#pragma once

// Everything a folder holds, by relative path: each file's bytes and mode, each link's
// target, each folder. Links are recorded, never followed, so a snapshot taken before
// and after an operation shows whatever it changed, outside a device root too.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace testsupport {

using FolderSnapshot = std::map<std::string, std::string>;

inline FolderSnapshot snapshotOf(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    FolderSnapshot entries;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().lexically_relative(folder).string();
        struct stat status {};
        ::lstat(entry->path().c_str(), &status);
        if (S_ISLNK(status.st_mode)) {
            entries[name] = "link to " + fs::read_symlink(entry->path()).string();
        } else if (S_ISDIR(status.st_mode)) {
            entries[name] = "folder";
        } else {
            std::ifstream in(entry->path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
            entries[name] = "file " + std::string(mode) + ": " + bytes.str();
        }
    }
    return entries;
}

} // namespace testsupport
