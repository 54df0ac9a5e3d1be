#include "platform/foundation/PropertyListFile.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Recorder.h"

#include <string>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {

Error notADevicePath(std::string_view devicePath) {
    return Error{Error::Kind::Invalid, "not an absolute device path: " + std::string(devicePath)};
}

// The old bytes of a file that exists but could not be read are kept beside it before
// it is replaced, so a file the user had is never lost to a rewrite.
Result<void> keepUnreadableFile(const fs::path& path) {
    if (PropertyListFile::readHost(path).status != PropertyListRead::Status::Unreadable)
        return {};
    fs::path kept = path;
    kept += ".unreadable";
    return FileSystem::copyAtomically(path, kept);
}

Result<void> writeSerialized(const fs::path& path, const std::string& bytes) {
    if (Result<void> kept = keepUnreadableFile(path); !kept)
        return kept;
    return FileSystem::writeAtomically(path, bytes);
}

// The file's bytes before and after a write, when the recorder keeps them and they are
// small enough; "existed" tells a new file from one too large to keep.
Dictionary fileVersions(const fs::path& path, const std::string& after) {
    Dictionary versions;
    std::error_code error;
    bool existed = fs::exists(fs::symlink_status(path, error));
    versions.set("existed", existed);
    if (existed) {
        if (Result<std::string> before = FileSystem::read(path, Recorder::fileVersionLimit))
            versions.set("before", Data{std::vector<std::uint8_t>(before->begin(), before->end())});
    }
    if (after.size() <= Recorder::fileVersionLimit)
        versions.set("after", Data{std::vector<std::uint8_t>(after.begin(), after.end())});
    return versions;
}

} // namespace

PropertyListRead PropertyListFile::read(std::string_view devicePath) {
    std::optional<fs::path> path = DeviceRoot::resolve(devicePath);
    if (!path)
        return {PropertyListRead::Status::Missing, {}};
    return readHost(*path);
}

Result<void> PropertyListFile::write(std::string_view devicePath, const Dictionary& dictionary) {
    std::optional<fs::path> path = DeviceRoot::resolve(devicePath);
    if (!path)
        return notADevicePath(devicePath);
    Result<std::string> xml = PropertyList::serializeXML(dictionary);
    if (!xml)
        return xml.error();
    Recorder& recorder = Recorder::shared();
    Dictionary versions = recorder.keepsFileVersions() ? fileVersions(*path, *xml) : Dictionary();
    Result<void> written = writeSerialized(*path, *xml);
    if (written)
        recorder.record(Recorder::kindFileWritten, std::string(devicePath), std::move(versions));
    return written;
}

PropertyListRead PropertyListFile::readHost(const fs::path& path) {
    // Over the size cap reads as unreadable, as does anything else that is not a file.
    Result<std::string> bytes = FileSystem::read(path, PropertyList::maxBytes);
    if (!bytes)
        return {bytes.error().kind == Error::Kind::Missing ? PropertyListRead::Status::Missing
                                                           : PropertyListRead::Status::Unreadable,
                {}};
    std::optional<Value> root = PropertyList::parse(*bytes);
    std::optional<Dictionary> dictionary = root ? root->asDictionary() : std::nullopt;
    if (!dictionary)
        return {PropertyListRead::Status::Unreadable, {}};
    return {PropertyListRead::Status::Dictionary, std::move(*dictionary)};
}

Result<void> PropertyListFile::writeHost(const fs::path& path, const Dictionary& dictionary) {
    Result<std::string> xml = PropertyList::serializeXML(dictionary);
    if (!xml)
        return xml.error();
    return writeSerialized(path, *xml);
}

} // namespace foundation
