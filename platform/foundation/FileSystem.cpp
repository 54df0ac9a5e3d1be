#include "platform/foundation/FileSystem.h"

#include "platform/foundation/HexDigit.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <span>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr int temporaryNameAttempts = 16;
constexpr std::size_t initialReadSize = 64 * 1024;
// Small enough to stay in the processor's cache while a piece is looked at.
constexpr std::size_t readPieceBytes = 256 * 1024;
constexpr std::string_view temporaryPrefix = ".velmo-";
constexpr std::string_view temporarySuffix = ".tmp";
// A temporary file this old belongs to a writer that was killed before it moved the file
// into place; a younger one may be another writer's that is still under way.
constexpr auto staleTemporaryAge = std::chrono::seconds(60);
constexpr std::size_t copyChunkBytes = 64 * 1024;
// A new file's mode before the umask, as for any file a program creates.
constexpr mode_t newFileMode = 0644;

Error systemError(Error::Kind kind, std::string_view action, const fs::path& path, int number) {
    return Error{kind, std::string(action) + " " + path.string() + ": " + std::strerror(number)};
}

Error systemError(std::string_view action, const fs::path& path) {
    return systemError(Error::Kind::Io, action, path, errno);
}

// A hidden name that does not grow with the target's name, so a long file name still
// leaves room for it.
std::string temporaryName() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string name(temporaryPrefix);
    std::uint64_t number = generator();
    for (int digit = 0; digit < 16; ++digit, number >>= 4)
        name += HexDigit::character(static_cast<unsigned>(number));
    name += temporarySuffix;
    return name;
}

bool isTemporaryName(const std::string& name) {
    return name.starts_with(temporaryPrefix) && name.ends_with(temporarySuffix);
}

// Killed writers leave their temporary files behind; without this they would pile up
// in the folder, one for every kill.
void removeTemporaryFiles(const FolderHandle& folder, std::chrono::seconds minimumAge) {
    const auto now = std::chrono::system_clock::now();
    for (const std::string& name : folder.entryNames()) {
        if (!isTemporaryName(name))
            continue;
        auto status = folder.status(name);
        if (!status || !S_ISREG(status->st_mode))
            continue;
        auto written = std::chrono::system_clock::from_time_t(status->st_mtim.tv_sec);
        if (now - written >= minimumAge)
            ::unlinkat(folder.descriptor(), name.c_str(), 0);
    }
}

fs::path folderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

Result<FolderHandle> parentFolder(const fs::path& path) {
    return FolderHandle::atHostPath(folderOf(path), FolderHandle::Missing::Create);
}

// A large file goes out in pieces, each sent on to the disk as soon as it is written, so
// the disk works while the rest is copied and the sync that follows waits for less.
constexpr std::size_t writebackPieceBytes = std::size_t{1} << 20;

// Writes bytes at `offset`, where the file so far ends, and moves offset past them.
Result<void> writeAll(const FileDescriptor& file, std::string_view bytes, off_t& offset,
                      const fs::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(file.get(), bytes.data(), std::min(bytes.size(), writebackPieceBytes));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemError("cannot write", path);
        }
        // Only a hint: where it fails, the sync still writes everything.
        ::sync_file_range(file.get(), offset, written, SYNC_FILE_RANGE_WRITE);
        offset += written;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Result<void> writeAll(const FileDescriptor& file, std::span<const std::string_view> pieces,
                      const fs::path& path) {
    off_t offset = 0;
    for (std::string_view piece : pieces) {
        if (Result<void> written = writeAll(file, piece, offset, path); !written)
            return written;
    }
    return {};
}

Result<void> copyAll(const FileDescriptor& from, const FileDescriptor& to, const fs::path& path) {
    std::string buffer(copyChunkBytes, '\0');
    off_t offset = 0;
    for (;;) {
        ssize_t count = ::read(from.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return systemError("cannot read", path);
        if (count == 0)
            return {};
        if (auto written =
                writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(count)), offset, path);
            !written)
            return written;
    }
}

Result<void> syncAndClose(FileDescriptor& file, const fs::path& path) {
    if (::fsync(file.get()) != 0)
        return systemError("cannot sync", path);
    if (!file.close())
        return systemError("cannot close", path);
    return {};
}

// Moves a finished temporary file over the target and makes the rename durable; the
// temporary file is removed when that fails. A link at the target is replaced itself.
Result<void> moveIntoPlace(const FolderHandle& folder, const std::string& temporary, std::string_view name) {
    if (::renameat(folder.descriptor(), temporary.c_str(), folder.descriptor(), std::string(name).c_str()) !=
        0) {
        Error error = systemError("cannot replace", folder.path() / name);
        ::unlinkat(folder.descriptor(), temporary.c_str(), 0);
        return error;
    }
    return folder.sync();
}

// Creates a new temporary file in the folder, trying fresh names on a clash.
Result<std::string> createTemporary(const FolderHandle& folder, mode_t mode, FileDescriptor& file) {
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        std::string name = temporaryName();
        Result<FileDescriptor> created = folder.createFile(name, mode);
        if (created) {
            file = std::move(*created);
            return name;
        }
        if (folder.status(name) == std::nullopt)
            return created.error();
    }
    return Error{Error::Kind::Io, "no free temporary name in " + folder.path().string()};
}

// A hard link to `source` under a fresh temporary name in the folder.
Result<std::string> linkTemporary(const fs::path& source, const FolderHandle& folder) {
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        std::string name = temporaryName();
        if (::linkat(AT_FDCWD, source.c_str(), folder.descriptor(), name.c_str(), 0) == 0)
            return name;
        if (errno != EEXIST)
            return systemError("cannot link", source);
    }
    return Error{Error::Kind::Io, "no free temporary name in " + folder.path().string()};
}

Result<std::string> copyTemporary(const fs::path& source, const FolderHandle& folder) {
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!from.isOpen())
        return systemError("cannot open", source);
    FileDescriptor file;
    Result<std::string> temporary = createTemporary(folder, newFileMode, file);
    if (!temporary)
        return temporary;
    fs::path shown = folder.path() / *temporary;
    Result<void> copied = copyAll(from, file, shown);
    if (copied)
        copied = syncAndClose(file, shown);
    if (!copied) {
        ::unlinkat(folder.descriptor(), temporary->c_str(), 0);
        return copied.error();
    }
    return temporary;
}

} // namespace

namespace {

struct OpenedForReading {
    FileDescriptor file;
    std::size_t size = 0;
};

Error tooLarge(const fs::path& path, std::size_t maxBytes) {
    return Error{Error::Kind::TooLarge, path.string() + " is over " + std::to_string(maxBytes) + " bytes"};
}

// A regular file of at most maxBytes, opened without blocking, so a named pipe in the
// way cannot hang the reader.
Result<OpenedForReading> openForReading(const fs::path& path, std::size_t maxBytes, FileIdentity* identity) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.isOpen()) {
        Error::Kind kind = (errno == ENOENT || errno == ENOTDIR) ? Error::Kind::Missing : Error::Kind::Io;
        return systemError(kind, "cannot open", path, errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return systemError("cannot inspect", path);
    if (identity)
        *identity = FileIdentity::of(status);
    if (!S_ISREG(status.st_mode))
        return Error{Error::Kind::Unreadable, path.string() + " is not a regular file"};
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        return tooLarge(path, maxBytes);
    return OpenedForReading{std::move(file), static_cast<std::size_t>(status.st_size)};
}

// Reads what fits into room bytes at buffer; the count read, 0 at the end.
Result<std::size_t> readSome(const FileDescriptor& file, char* buffer, std::size_t room,
                             const fs::path& path) {
    for (;;) {
        ssize_t count = ::read(file.get(), buffer, room);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EINTR)
            return systemError("cannot read", path);
    }
}

} // namespace

Result<std::string> FileSystem::read(const fs::path& path, std::size_t maxBytes, FileIdentity* identity) {
    Result<OpenedForReading> opened = openForReading(path, maxBytes, identity);
    if (!opened)
        return opened.error();
    // One byte more than the size told, so a file that grew since is noticed.
    std::string bytes(std::min(opened->size, maxBytes) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                return tooLarge(path, maxBytes);
            bytes.resize(std::min(std::max(bytes.size() * 2, initialReadSize), maxBytes + 1));
        }
        Result<std::size_t> count = readSome(opened->file, bytes.data() + used, bytes.size() - used, path);
        if (!count)
            return count.error();
        if (*count == 0)
            break;
        used += *count;
    }
    if (used > maxBytes)
        return tooLarge(path, maxBytes);
    bytes.resize(used);
    return bytes;
}

Result<void> FileSystem::readInPieces(const fs::path& path, std::size_t maxBytes,
                                      const std::function<void(std::string_view)>& take,
                                      FileIdentity* identity) {
    Result<OpenedForReading> opened = openForReading(path, maxBytes, identity);
    if (!opened)
        return opened.error();
    std::unique_ptr<char[]> buffer(new char[readPieceBytes]);
    std::size_t total = 0;
    for (;;) {
        Result<std::size_t> count = readSome(opened->file, buffer.get(), readPieceBytes, path);
        if (!count)
            return count.error();
        if (*count == 0)
            return {};
        total += *count;
        if (total > maxBytes)
            return tooLarge(path, maxBytes);
        take(std::string_view(buffer.get(), *count));
    }
}

Result<void> FileSystem::writeAtomically(const fs::path& path, std::string_view bytes) {
    return writeAtomically(path, std::vector<std::string_view>{bytes});
}

Result<void> FileSystem::writeAtomically(const fs::path& path, const std::vector<std::string_view>& pieces) {
    Result<FolderHandle> folder = parentFolder(path);
    if (!folder)
        return folder.error();
    return writeAtomically(*folder, path.filename().string(), pieces);
}

Result<void> FileSystem::writeAtomically(const FolderHandle& folder, std::string_view name,
                                         std::string_view bytes, std::optional<mode_t> mode) {
    return writeAtomically(folder, name, std::vector<std::string_view>{bytes}, mode);
}

Result<void> FileSystem::writeAtomically(const FolderHandle& folder, std::string_view name,
                                         const std::vector<std::string_view>& pieces,
                                         std::optional<mode_t> mode) {
    removeTemporaryFiles(folder, staleTemporaryAge);
    // The file it replaces gives the mode, so a private file stays private.
    if (auto replaced = folder.status(name); !mode && replaced && S_ISREG(replaced->st_mode))
        mode = replaced->st_mode & 07777;
    FileDescriptor file;
    // Private until its mode is set, so its bytes are never readable by more than the
    // file's own readers.
    Result<std::string> temporary = createTemporary(folder, mode ? 0600 : newFileMode, file);
    if (!temporary)
        return temporary.error();
    fs::path shown = folder.path() / *temporary;
    Result<void> written = !mode || ::fchmod(file.get(), *mode) == 0
                               ? writeAll(file, pieces, shown)
                               : systemError("cannot set the mode of", shown);
    if (written)
        written = syncAndClose(file, shown);
    if (!written) {
        ::unlinkat(folder.descriptor(), temporary->c_str(), 0);
        return written;
    }
    return moveIntoPlace(folder, *temporary, name);
}

Result<void> FileSystem::copyAtomically(const fs::path& source, const fs::path& destination) {
    Result<FolderHandle> folder = parentFolder(destination);
    if (!folder)
        return folder.error();
    removeTemporaryFiles(*folder, staleTemporaryAge);
    Result<std::string> temporary = linkTemporary(source, *folder);
    if (!temporary)
        temporary = copyTemporary(source, *folder);
    if (!temporary)
        return temporary.error();
    return moveIntoPlace(*folder, *temporary, destination.filename().string());
}

Result<void> FileSystem::writeNew(const FolderHandle& folder, std::string_view name, std::string_view bytes,
                                  mode_t mode) {
    Result<FileDescriptor> file = folder.createFile(name, mode);
    if (!file)
        return file.error();
    fs::path shown = folder.path() / name;
    off_t offset = 0;
    Result<void> written = writeAll(*file, bytes, offset, shown);
    return written ? syncAndClose(*file, shown) : written;
}

Result<void> FileSystem::createCopy(const fs::path& source, const FolderHandle& folder,
                                    std::string_view name) {
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!from.isOpen() || ::fstat(from.get(), &status) != 0)
        return systemError("cannot open", source);
    Result<FileDescriptor> file = folder.createFile(name, status.st_mode & 0777);
    if (!file)
        return file.error();
    fs::path shown = folder.path() / name;
    Result<void> copied = copyAll(from, *file, shown);
    if (copied && !file->close())
        copied = systemError("cannot close", shown);
    return copied;
}

void FileSystem::removeLeftTemporaryFiles(const FolderHandle& folder) {
    removeTemporaryFiles(folder, std::chrono::seconds(0));
}

} // namespace foundation
