#pragma once

// An open folder. Every step inside it names its entries relative to the folder's own
// descriptor and never follows a link at the name it is given, so a link put in the way
// cannot lead a write or a removal elsewhere. A folder of a device root is reached from
// the root folder one component at a time, without following any link, after the root's
// links have been resolved inside the root (DeviceRoot): a link that appears on the way
// meanwhile is refused, never followed.

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace foundation {

class FolderHandle {
public:
    enum class Missing { Fail, Create };

    // The folder at devicePath in the current device root, or in root.
    static Result<FolderHandle> inDeviceRoot(std::string_view devicePath, Missing missing = Missing::Fail);
    static Result<FolderHandle> inRoot(const std::filesystem::path& root, std::string_view devicePath,
                                       Missing missing = Missing::Fail);
    // A folder by host path, as the kernel resolves it (a root the user named, a build
    // folder); missing folders are made on the way when asked.
    static Result<FolderHandle> atHostPath(const std::filesystem::path& folder,
                                           Missing missing = Missing::Fail);

    int descriptor() const { return descriptor_.get(); }
    // The host path it was opened by, for messages.
    const std::filesystem::path& path() const { return path_; }

    Result<FolderHandle> subfolder(std::string_view name, Missing missing = Missing::Fail) const;
    // A new folder; an error when anything has the name already.
    Result<FolderHandle> createSubfolder(std::string_view name, mode_t mode = 0755) const;
    // A new file open for writing; an error when anything has the name already, a link
    // (even one that leads nowhere) included.
    Result<FileDescriptor> createFile(std::string_view name, mode_t mode) const;
    // A regular file open for reading; an error for a link or anything else.
    Result<FileDescriptor> openFile(std::string_view name) const;
    // The entry's own status (a link's, not its target's); nothing when there is none.
    std::optional<struct stat> status(std::string_view name) const;
    std::vector<std::string> entryNames() const;

    // Removes the entry: a file, a link (never what it leads to) or a folder with all it
    // holds. An entry that is not there is no error.
    Result<void> remove(std::string_view name) const;
    // Puts the entry `from` in the place of `to`, whatever `to` is: a file or a link is
    // replaced in one step, a folder is swapped out in one step where the file system
    // allows and then removed.
    Result<void> replace(std::string_view from, std::string_view to) const;
    Result<void> sync() const;

private:
    FolderHandle(FileDescriptor descriptor, std::filesystem::path path)
        : descriptor_(std::move(descriptor)), path_(std::move(path)) {}
    Error failure(std::string_view action, std::string_view name, int number) const;

    FileDescriptor descriptor_;
    std::filesystem::path path_;
};

} // namespace foundation
