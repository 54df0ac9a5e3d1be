#include "platform/springboard/SBApplication.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/springboard/DeviceFolder.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using foundation::Array;
using foundation::Dictionary;
using foundation::Error;

// A text field that is absent gives nullopt; one of another type makes the bundle unfit.
struct TextField {
    std::optional<std::string> text;
    bool fits = true;
};

TextField textField(const Dictionary& info, std::string_view key) {
    const foundation::Value* value = info.find(key);
    if (value == nullptr)
        return {};
    if (const std::string* text = value->asString())
        return {*text, true};
    return {std::nullopt, false};
}

// The name the home screen shows: the Info.plist's keys with the bundle's InfoPlist.strings
// of the device's language laid over them, display name before name. A name that is not
// text counts as absent, as for a missing one.
std::optional<std::string> displayNameOf(const std::string& bundlePath, const Dictionary& info) {
    std::shared_ptr<foundation::Bundle> bundle = foundation::Bundle::atDevicePath(bundlePath);
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        if (std::optional<std::string> localized =
                bundle ? bundle->localizedStringIfPresent(key, "InfoPlist") : std::nullopt)
            return localized;
        if (std::optional<std::string> stored = info.string(key))
            return stored;
    }
    return std::nullopt;
}

void appendNames(const std::optional<Array>& names, std::vector<std::string>& into) {
    if (!names)
        return;
    for (const foundation::Value& name : *names) {
        if (const std::string* text = name.asString())
            into.push_back(*text);
    }
}

// Icon names in the order the Info.plist gives them: the primary icon's files, the
// older top-level list, the oldest single file.
std::vector<std::string> declaredIconNames(const Dictionary& info) {
    std::vector<std::string> names;
    if (std::optional<Dictionary> icons = info.dictionary("CFBundleIcons")) {
        if (std::optional<Dictionary> primary = icons->dictionary("CFBundlePrimaryIcon"))
            appendNames(primary->array("CFBundleIconFiles"), names);
    }
    appendNames(info.array("CFBundleIconFiles"), names);
    if (std::optional<std::string> file = info.string("CFBundleIconFile"))
        names.push_back(*file);
    return names;
}

// The files a declared icon name may stand for: Info.plists name icons with or without
// ".png", and the build adds the scale suffixes.
std::vector<std::string> fileVariants(const std::string& name) {
    std::string stem = name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
    return {name, stem + ".png", stem + "@2x.png", stem + "@3x.png"};
}

bool isFallbackIconName(const std::string& name) {
    return name.starts_with("AppIcon") || name.starts_with("Icon");
}

std::uintmax_t sizeOfFile(const std::string& devicePath) {
    std::optional<fs::path> path = foundation::DeviceRoot::resolve(devicePath);
    std::error_code error;
    if (!path || !fs::is_regular_file(*path, error))
        return 0;
    std::uintmax_t size = fs::file_size(*path, error);
    return error ? 0 : size;
}

// The largest of the named files in the bundle; a name that is not a plain file name
// is never looked up, so data cannot reach outside the bundle.
std::optional<std::string> largestFile(const std::string& bundlePath, const std::vector<std::string>& names) {
    std::optional<std::string> largest;
    std::uintmax_t largestSize = 0;
    for (const std::string& name : names) {
        if (!foundation::DeviceRoot::isPlainFileName(name))
            continue;
        std::string path = springboard::DeviceFolder::join(bundlePath, name);
        if (std::uintmax_t size = sizeOfFile(path); size > largestSize) {
            largest = std::move(path);
            largestSize = size;
        }
    }
    return largest;
}

// The icon named by the Info.plist, else one found by its usual file name.
std::optional<std::string> iconPathIn(const std::string& bundlePath, const Dictionary& info) {
    std::vector<std::string> candidates;
    for (const std::string& name : declaredIconNames(info)) {
        for (std::string& variant : fileVariants(name))
            candidates.push_back(std::move(variant));
    }
    if (std::optional<std::string> declared = largestFile(bundlePath, candidates))
        return declared;
    std::vector<std::string> fallbacks = springboard::DeviceFolder::entryNamesWithSuffix(bundlePath, ".png");
    std::erase_if(fallbacks, [](const std::string& name) { return !isFallbackIconName(name); });
    return largestFile(bundlePath, fallbacks);
}

} // namespace

SBApplication::SBApplication(std::string bundlePath, std::optional<std::string> bundleIdentifier,
                             std::optional<std::string> displayName, std::optional<std::string> iconPath)
    : bundlePath_(std::move(bundlePath)), bundleIdentifier_(std::move(bundleIdentifier)),
      displayName_(std::move(displayName)), iconPath_(std::move(iconPath)) {}

foundation::Result<SBApplication> SBApplication::create(std::string bundlePath) {
    std::string infoPath = springboard::DeviceFolder::join(bundlePath, "Info.plist");
    foundation::SharedPropertyListRead read = foundation::PropertyListFile::readShared(infoPath);
    if (!read.hasDictionary())
        return Error{Error::Kind::Unreadable, infoPath + " is missing or not a property list"};
    const Dictionary& info = read.dictionary;
    TextField identifier = textField(info, "CFBundleIdentifier");
    if (!identifier.fits)
        return Error{Error::Kind::Invalid, infoPath + " has an identifier that is not text"};
    std::optional<std::string> displayName = displayNameOf(bundlePath, info);
    std::optional<std::string> iconPath = iconPathIn(bundlePath, info);
    return SBApplication(std::move(bundlePath), std::move(identifier.text), std::move(displayName),
                         std::move(iconPath));
}
