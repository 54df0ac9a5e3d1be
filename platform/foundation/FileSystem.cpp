#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr int temporaryNameAttempts = 16;
constexpr std::size_t initialReadSize = 64 * 1024;
constexpr std::string_view temporaryPrefix = ".velmo-";
constexpr std::string_view temporarySuffix = ".tmp";
// A temporary file this old belongs to a writer that was killed before it moved the file
// into place; a younger one may be another writer's that is still under way.
constexpr auto staleTemporaryAge = std::chrono::minutes(1);

// Closes its descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { close(); }

    bool isOpen() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    void reset(int descriptor) {
        close();
        descriptor_ = descriptor;
    }
    // Closes now; a failed close can mean a failed delayed write.
    bool close() {
        if (descriptor_ < 0)
            return true;
        int result = ::close(descriptor_);
        descriptor_ = -1;
        return result == 0;
    }

private:
    int descriptor_;
};

Error systemError(Error::Kind kind, std::string_view action, const fs::path& path, int number) {
    return Error{kind, std::string(action) + " " + path.string() + ": " + std::strerror(number)};
}

Error systemError(std::string_view action, const fs::path& path) {
    return systemError(Error::Kind::Io, action, path, errno);
}

// A hidden name beside the target that does not grow with the target's name, so a
// long file name still leaves room for it.
fs::path temporaryPathBeside(const fs::path& target) {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string name(temporaryPrefix);
    std::uint64_t number = generator();
    for (int digit = 0; digit < 16; ++digit, number >>= 4)
        name += digits[number & 0xf];
    name += temporarySuffix;
    return target.parent_path() / name;
}

bool isTemporaryName(const std::string& name) {
    return name.starts_with(temporaryPrefix) && name.ends_with(temporarySuffix);
}

// Killed writers leave their temporary files behind; without this they would pile up
// in the folder, one for every kill.
void removeStaleTemporaryFiles(const fs::path& folder) {
    const auto now = fs::file_time_type::clock::now();
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        if (!isTemporaryName(entry->path().filename().string()) || !entry->is_regular_file(ignored) ||
            entry->is_symlink(ignored))
            continue;
        const auto written = entry->last_write_time(ignored);
        if (!ignored && now - written > staleTemporaryAge)
            fs::remove(entry->path(), ignored);
    }
}

fs::path folderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// Also clears the folder of temporary files that killed writers left.
Result<void> prepareParentFolder(const fs::path& path) {
    std::error_code error;
    fs::create_directories(folderOf(path), error);
    if (error)
        return Error{Error::Kind::Io, "cannot create " + folderOf(path).string() + ": " + error.message()};
    removeStaleTemporaryFiles(folderOf(path));
    return {};
}

Result<void> writeAll(const FileDescriptor& file, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return systemError("cannot write", path);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

Result<void> syncAndClose(FileDescriptor& file, const fs::path& path) {
    if (::fsync(file.get()) != 0)
        return systemError("cannot sync", path);
    if (!file.close())
        return systemError("cannot close", path);
    return {};
}

Result<void> syncFile(const fs::path& path) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!file.isOpen())
        return systemError("cannot open", path);
    return syncAndClose(file, path);
}

Result<void> syncFolder(const fs::path& folder) {
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor.isOpen() || ::fsync(descriptor.get()) != 0)
        return systemError("cannot sync", folder);
    return {};
}

// Moves a finished temporary file over the target and makes the rename durable; the
// temporary file is removed when that fails.
Result<void> moveIntoPlace(const fs::path& temporary, const fs::path& target) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        Error error = systemError("cannot replace", target);
        ::unlink(temporary.c_str());
        return error;
    }
    return syncFolder(folderOf(target));
}

// Creates a new temporary file beside the target, trying fresh names on a clash.
Result<fs::path> createTemporaryBeside(const fs::path& target, FileDescriptor& file) {
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        fs::path temporary = temporaryPathBeside(target);
        int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            file.reset(descriptor);
            return temporary;
        }
        if (errno != EEXIST)
            return systemError("cannot create a file beside", target);
    }
    return Error{Error::Kind::Io, "no free temporary name beside " + target.string()};
}

// A hard link to `source` under a fresh temporary name beside the target.
Result<fs::path> linkTemporaryBeside(const fs::path& source, const fs::path& target) {
    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt) {
        fs::path temporary = temporaryPathBeside(target);
        if (::link(source.c_str(), temporary.c_str()) == 0)
            return temporary;
        if (errno != EEXIST)
            return systemError("cannot link", source);
    }
    return Error{Error::Kind::Io, "no free temporary name beside " + target.string()};
}

Result<fs::path> copyTemporaryBeside(const fs::path& source, const fs::path& target) {
    FileDescriptor file(-1);
    Result<fs::path> temporary = createTemporaryBeside(target, file);
    if (!temporary)
        return temporary;
    file.close();
    std::error_code error;
    fs::copy_file(source, *temporary, fs::copy_options::overwrite_existing, error);
    Result<void> copied =
        error
            ? Result<void>(Error{Error::Kind::Io, "cannot copy " + source.string() + ": " + error.message()})
            : syncFile(*temporary);
    if (!copied) {
        ::unlink(temporary->c_str());
        return copied.error();
    }
    return temporary;
}

} // namespace

Result<std::string> FileSystem::read(const fs::path& path, std::size_t maxBytes) {
    // Non-blocking, so a named pipe in the way cannot hang the reader.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.isOpen()) {
        Error::Kind kind = (errno == ENOENT || errno == ENOTDIR) ? Error::Kind::Missing : Error::Kind::Io;
        return systemError(kind, "cannot open", path, errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return systemError("cannot inspect", path);
    if (!S_ISREG(status.st_mode))
        return Error{Error::Kind::Unreadable, path.string() + " is not a regular file"};
    auto tooLarge = [&] {
        return Error{Error::Kind::TooLarge,
                     path.string() + " is over " + std::to_string(maxBytes) + " bytes"};
    };
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        return tooLarge();

    // One byte more than the size told, so a file that grew since is noticed.
    std::string bytes(std::min(static_cast<std::size_t>(status.st_size), maxBytes) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                return tooLarge();
            bytes.resize(std::min(std::max(bytes.size() * 2, initialReadSize), maxBytes + 1));
        }
        ssize_t count = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return systemError("cannot read", path);
        }
        if (count == 0)
            break;
        used += static_cast<std::size_t>(count);
    }
    if (used > maxBytes)
        return tooLarge();
    bytes.resize(used);
    return bytes;
}

Result<void> FileSystem::writeAtomically(const fs::path& path, std::string_view bytes) {
    if (Result<void> created = prepareParentFolder(path); !created)
        return created;
    FileDescriptor file(-1);
    Result<fs::path> temporary = createTemporaryBeside(path, file);
    if (!temporary)
        return temporary.error();
    Result<void> written = writeAll(file, bytes, *temporary);
    if (written)
        written = syncAndClose(file, *temporary);
    if (!written) {
        ::unlink(temporary->c_str());
        return written;
    }
    return moveIntoPlace(*temporary, path);
}

Result<void> FileSystem::copyAtomically(const fs::path& source, const fs::path& destination) {
    if (Result<void> created = prepareParentFolder(destination); !created)
        return created;
    Result<fs::path> temporary = linkTemporaryBeside(source, destination);
    if (!temporary)
        temporary = copyTemporaryBeside(source, destination);
    if (!temporary)
        return temporary.error();
    return moveIntoPlace(*temporary, destination);
}

} // namespace foundation
