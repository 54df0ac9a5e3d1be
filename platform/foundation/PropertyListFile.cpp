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
    Result<void> written = writeHost(*path, dictionary);
    if (written)
        Recorder::shared().record(Recorder::kindFileWritten, std::string(devicePath));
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
    if (Result<void> kept = keepUnreadableFile(path); !kept)
        return kept;
    return FileSystem::writeAtomically(path, *xml);
}

} // namespace foundation
