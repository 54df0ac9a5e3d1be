#include "platform/foundation/PropertyListFile.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListCache.h"
#include "platform/foundation/Recorder.h"

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace foundation {

namespace fs = std::filesystem;

namespace {

Error notADevicePath(std::string_view devicePath) {
    return Error{Error::Kind::Invalid, "not an absolute device path: " + std::string(devicePath)};
}

Result<void> keepBytes(const fs::path& path) {
    fs::path kept = path;
    kept += ".unreadable";
    return FileSystem::copyAtomically(path, kept);
}

// The old bytes of a file that exists but could not be read are kept beside it before
// it is replaced, so a file the user had is never lost to a rewrite. The read that came
// before the write usually tells, unless the file changed since.
Result<void> keepUnreadableFile(const fs::path& path) {
    if (PropertyListCache::shared().status(path) != PropertyListRead::Status::Unreadable)
        return {};
    return keepBytes(path);
}

// A text in pieces, to be written one after the other.
using Pieces = std::vector<std::string>;

std::vector<std::string_view> viewsOf(const Pieces& pieces) {
    return {pieces.begin(), pieces.end()};
}

std::size_t sizeOf(const Pieces& pieces) {
    std::size_t size = 0;
    for (const std::string& piece : pieces)
        size += piece.size();
    return size;
}

// The XML form, which the XML writer refuses only for a text it cannot carry; such a
// document would otherwise never be saved again. The file's present size is the likely
// size of its next version.
Pieces serialize(const Dictionary& dictionary, const fs::path& path) {
    std::optional<FileIdentity> present = FileIdentity::ofPath(path);
    std::size_t expectedSize =
        present ? static_cast<std::size_t>(std::max<std::int64_t>(present->size, 0)) : 0;
    Result<Pieces> xml =
        PropertyList::serializeXMLInPieces(dictionary, std::min(expectedSize, PropertyList::maxBytes));
    if (xml)
        return std::move(*xml);
    Pieces binary;
    binary.push_back(PropertyList::serializeBinary(dictionary));
    return binary;
}

// Freeing the blocks of a large file takes milliseconds, more where the disk is told of
// every freed block. Where the cache works in the background, a write holds the file it
// replaces open, so that the last close, which frees it, happens there.
constexpr std::size_t releasedInBackgroundFromBytes = std::size_t{1} << 20;

FileDescriptor holdReplacedFile(const fs::path& path, std::size_t newSize) {
    if (newSize < releasedInBackgroundFromBytes || !PropertyListCache::shared().worksInBackground())
        return FileDescriptor();
    // Not through a link, which the write replaces itself; never waiting on a pipe.
    return FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
}

void releaseInBackground(FileDescriptor replaced) {
    if (!replaced.isOpen())
        return;
    auto held = std::make_shared<FileDescriptor>(std::move(replaced));
    DispatchQueue::global().async([held] { held->close(); });
}

// How the cache comes by the tree of a file just written.
enum class TreeKept {
    None,
    // The caller's dictionary, which nobody else holds: frozen as it is.
    Owned,
    // A frozen copy, made once the bytes are gone, of a dictionary its holder may change.
    Copied,
};

// Writes a text already serialized from dictionary, which the cache keeps as `kept` says.
Result<void> writeSerialized(const fs::path& path, Pieces text, const Dictionary& dictionary, TreeKept kept) {
    if (Result<void> keptBytes = keepUnreadableFile(path); !keptBytes)
        return keptBytes;
    PropertyListCache& cache = PropertyListCache::shared();
    std::int64_t startedAt = cache.now();
    FileDescriptor replaced = holdReplacedFile(path, sizeOf(text));
    const std::vector<std::string_view> pieces = viewsOf(text);
    if (Result<void> written = FileSystem::writeAtomically(path, pieces); !written)
        return written;
    releaseInBackground(std::move(replaced));
    std::size_t hash = PropertyListCache::hashOf(pieces);
    text = Pieces();
    std::optional<Dictionary> tree;
    if (kept == TreeKept::Copied) {
        // The old tree goes first, so that no more than two trees are ever alive.
        cache.forget(path);
        tree = dictionary.frozenCopy();
    } else if (kept == TreeKept::Owned) {
        tree = dictionary;
    }
    cache.wrote(path, startedAt, hash, std::move(tree));
    return {};
}

// The file's bytes before and after a write, when the recorder keeps them and they are
// small enough; "existed" tells a new file from one too large to keep.
Dictionary fileVersions(const fs::path& path, const Pieces& after) {
    Dictionary versions;
    std::error_code error;
    bool existed = fs::exists(fs::symlink_status(path, error));
    versions.set("existed", existed);
    if (existed) {
        if (Result<std::string> before = FileSystem::read(path, Recorder::fileVersionLimit))
            versions.set("before", Data{std::vector<std::uint8_t>(before->begin(), before->end())});
    }
    if (sizeOf(after) <= Recorder::fileVersionLimit) {
        std::vector<std::uint8_t> bytes;
        for (const std::string& piece : after)
            bytes.insert(bytes.end(), piece.begin(), piece.end());
        versions.set("after", Data{std::move(bytes)});
    }
    return versions;
}

// owned: nobody else holds the dictionary, which becomes the cache's tree of the file.
Result<void> writeDeviceFile(std::string_view devicePath, const Dictionary& dictionary, bool owned) {
    std::optional<fs::path> path = DeviceRoot::resolve(devicePath);
    if (!path)
        return notADevicePath(devicePath);
    // Screens save what they show as they go; a document the file already holds is not
    // written again, which for a large file is most of a screen change.
    if (PropertyListCache::shared().holds(*path, dictionary))
        return {};
    Pieces text = serialize(dictionary, *path);
    Recorder& recorder = Recorder::shared();
    Dictionary versions = recorder.keepsFileVersions() ? fileVersions(*path, text) : Dictionary();
    Result<void> written =
        writeSerialized(*path, std::move(text), dictionary, owned ? TreeKept::Owned : TreeKept::Copied);
    if (written)
        recorder.record(Recorder::kindFileWritten, std::string(devicePath), std::move(versions));
    return written;
}

} // namespace

std::optional<Value> SharedPropertyListRead::valueCopy(std::string_view key) const {
    const Value* value = dictionary.find(key);
    return value ? std::optional(value->deepCopy()) : std::nullopt;
}

PropertyListRead PropertyListFile::read(std::string_view devicePath) {
    std::optional<fs::path> path = DeviceRoot::resolve(devicePath);
    if (!path)
        return {};
    return PropertyListCache::shared().readOwn(*path);
}

SharedPropertyListRead PropertyListFile::readShared(std::string_view devicePath) {
    std::optional<fs::path> path = DeviceRoot::resolve(devicePath);
    if (!path)
        return {};
    return PropertyListCache::shared().read(*path);
}

Result<void> PropertyListFile::write(std::string_view devicePath, const Dictionary& dictionary) {
    return writeDeviceFile(devicePath, dictionary, false);
}

Result<void> PropertyListFile::setValue(std::string_view devicePath, std::string key, const Value& value) {
    SharedPropertyListRead stored = readShared(devicePath);
    // Only the top level changes, so the nested containers stay shared with the cache.
    Dictionary document = stored.hasDictionary() ? stored.dictionary.topLevelCopy() : Dictionary();
    document.set(std::move(key), value.deepCopy());
    return writeDeviceFile(devicePath, document, true);
}

Result<void> PropertyListFile::writeOwned(std::string_view devicePath, Dictionary document) {
    return writeDeviceFile(devicePath, document, true);
}

Result<void>
PropertyListFile::keepBeforeReplacing(std::string_view devicePath,
                                      const std::function<bool(const Dictionary& stored)>& replaces) {
    std::optional<fs::path> path = DeviceRoot::resolve(devicePath);
    if (!path)
        return notADevicePath(devicePath);
    SharedPropertyListRead stored = PropertyListCache::shared().read(*path);
    if (!stored.hasDictionary() || !replaces(stored.dictionary))
        return {};
    return keepBytes(*path);
}

PropertyListRead PropertyListFile::readHost(const fs::path& path) {
    return PropertyListCache::shared().readOwn(path);
}

Result<void> PropertyListFile::writeHost(const fs::path& path, const Dictionary& dictionary) {
    return writeSerialized(path, serialize(dictionary, path), dictionary, TreeKept::None);
}

} // namespace foundation
