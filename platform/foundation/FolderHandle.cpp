#include "platform/foundation/FolderHandle.h"

#include "platform/foundation/DeviceRoot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string text(std::string_view name) {
    return std::string(name);
}

} // namespace

Error FolderHandle::failure(std::string_view action, std::string_view name, int number) const {
    Error::Kind kind = Error::Kind::Io;
    std::string reason = std::strerror(number);
    if (number == ELOOP || number == EEXIST || number == ENOTDIR) {
        kind = Error::Kind::Refused;
        if (auto entry = status(name); entry && S_ISLNK(entry->st_mode))
            reason = "it is a link";
        else if (number == ENOTDIR)
            reason = "it is not a folder";
    } else if (number == ENOENT) {
        kind = Error::Kind::Missing;
    }
    return Error{kind, std::string(action) + " " + (path_ / name).string() + ": " + reason};
}

Result<FolderHandle> FolderHandle::inDeviceRoot(std::string_view devicePath, Missing missing) {
    return inRoot(DeviceRoot::current(), devicePath, missing);
}

Result<FolderHandle> FolderHandle::inRoot(const fs::path& root, std::string_view devicePath,
                                          Missing missing) {
    auto components = DeviceRoot::resolveComponents(root, devicePath);
    if (!components)
        return Error{Error::Kind::Invalid, "cannot find " + text(devicePath) + " in " + root.string() +
                                               " (not absolute, or a link loop)"};
    Result<FolderHandle> folder = atHostPath(root, missing);
    for (const std::string& component : *components) {
        if (!folder)
            break;
        folder = folder->subfolder(component, missing);
    }
    return folder;
}

Result<FolderHandle> FolderHandle::atHostPath(const fs::path& folder, Missing missing) {
    if (missing == Missing::Create) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            return Error{Error::Kind::Io, "cannot create " + folder.string() + ": " + error.message()};
    }
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen())
        return Error{errno == ENOENT ? Error::Kind::Missing : Error::Kind::Io,
                     "cannot open " + folder.string() + ": " + std::strerror(errno)};
    return FolderHandle(std::move(descriptor), folder);
}

Result<FolderHandle> FolderHandle::subfolder(std::string_view name, Missing missing) const {
    const std::string entry = text(name);
    FileDescriptor descriptor(::openat(descriptor_.get(), entry.c_str(), folderFlags));
    if (!descriptor.isOpen() && errno == ENOENT && missing == Missing::Create) {
        if (::mkdirat(descriptor_.get(), entry.c_str(), 0755) != 0 && errno != EEXIST)
            return failure("cannot create", name, errno);
        descriptor = FileDescriptor(::openat(descriptor_.get(), entry.c_str(), folderFlags));
    }
    if (!descriptor.isOpen())
        return failure("cannot open", name, errno);
    return FolderHandle(std::move(descriptor), path_ / entry);
}

Result<FolderHandle> FolderHandle::createSubfolder(std::string_view name, mode_t mode) const {
    if (::mkdirat(descriptor_.get(), text(name).c_str(), mode) != 0)
        return failure("cannot create", name, errno);
    return subfolder(name);
}

Result<FileDescriptor> FolderHandle::createFile(std::string_view name, mode_t mode) const {
    FileDescriptor file(::openat(descriptor_.get(), text(name).c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.isOpen())
        return failure("cannot create", name, errno);
    return file;
}

Result<FileDescriptor> FolderHandle::openFile(std::string_view name) const {
    // Non-blocking, so a named pipe in the way cannot hang the reader.
    FileDescriptor file(
        ::openat(descriptor_.get(), text(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return failure("cannot open", name, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Error{Error::Kind::Unreadable, (path_ / name).string() + " is not a regular file"};
    return file;
}

std::optional<struct stat> FolderHandle::status(std::string_view name) const {
    struct stat status {};
    if (::fstatat(descriptor_.get(), text(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return status;
}

std::vector<std::string> FolderHandle::entryNames() const {
    std::vector<std::string> names;
    // The listing reads through a descriptor of its own, so this one keeps its position.
    int listed = ::openat(descriptor_.get(), ".", folderFlags);
    DIR* folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (folder == nullptr) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(folder);
    return names;
}

Result<void> FolderHandle::remove(std::string_view name) const {
    auto entry = status(name);
    if (!entry)
        return {};
    int flags = 0;
    if (S_ISDIR(entry->st_mode)) {
        auto folder = subfolder(name);
        if (!folder)
            return folder.error();
        for (const std::string& inner : folder->entryNames()) {
            if (auto removed = folder->remove(inner); !removed)
                return removed;
        }
        flags = AT_REMOVEDIR;
    }
    if (::unlinkat(descriptor_.get(), text(name).c_str(), flags) != 0 && errno != ENOENT)
        return failure("cannot remove", name, errno);
    return {};
}

Result<void> FolderHandle::replace(std::string_view from, std::string_view to) const {
    const std::string source = text(from), target = text(to);
    const int folder = descriptor_.get();
    if (::renameat(folder, source.c_str(), folder, target.c_str()) == 0)
        return {};
    // A folder on either side: rename moves a folder only over an empty one.
    if (errno != EISDIR && errno != ENOTDIR && errno != ENOTEMPTY && errno != EEXIST)
        return failure("cannot replace", to, errno);
    if (::renameat2(folder, source.c_str(), folder, target.c_str(), RENAME_EXCHANGE) == 0)
        return remove(from);
    if (errno != EINVAL && errno != ENOSYS)
        return failure("cannot replace", to, errno);
    // A file system without the exchange: the old entry goes first.
    if (auto removed = remove(to); !removed)
        return removed;
    if (::renameat(folder, source.c_str(), folder, target.c_str()) != 0)
        return failure("cannot replace", to, errno);
    return {};
}

Result<void> FolderHandle::sync() const {
    if (::fsync(descriptor_.get()) != 0)
        return Error{Error::Kind::Io, "cannot sync " + path_.string() + ": " + std::strerror(errno)};
    return {};
}

} // namespace foundation
