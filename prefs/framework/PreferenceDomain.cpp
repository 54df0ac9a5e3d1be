#include "prefs/framework/PreferenceDomain.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"

std::optional<PreferenceDomain> PreferenceDomain::named(std::string_view domain) {
    if (!foundation::DeviceRoot::isValidDomain(domain))
        return std::nullopt;
    return PreferenceDomain(std::string(domain));
}

std::string PreferenceDomain::filePath() const {
    return "/User/Library/Preferences/" + name_ + ".plist";
}

std::optional<foundation::Value> PreferenceDomain::value(std::string_view key) const {
    foundation::Dictionary stored = foundation::PropertyListFile::read(filePath()).dictionary;
    if (const foundation::Value* found = stored.find(key))
        return *found;
    return std::nullopt;
}

foundation::Result<void> PreferenceDomain::setValue(std::string key, foundation::Value value) const {
    std::string path = filePath();
    foundation::Dictionary stored = foundation::PropertyListFile::read(path).dictionary;
    stored.set(std::move(key), std::move(value));
    return foundation::PropertyListFile::write(path, stored);
}
