/*
 * Maps a validated domain name to its property list file and reads or writes single keys there.
 */
#include "prefs/framework/PreferenceDomain.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"

// The constructor is private, so a domain is first made here, and filePath() can put the name into
// a path without checking it again.
std::optional<PreferenceDomain> PreferenceDomain::named(std::string_view domain) {
    if (!foundation::DeviceRoot::isValidDomain(domain))
        return std::nullopt;
    return PreferenceDomain(std::string(domain));
}

std::string PreferenceDomain::filePath() const {
    return "/User/Library/Preferences/" + name_ + ".plist";
}

std::optional<foundation::Value> PreferenceDomain::value(std::string_view key) const {
    return foundation::PropertyListFile::readShared(filePath()).valueCopy(key);
}

foundation::Result<void> PreferenceDomain::setValue(std::string key, foundation::Value value) const {
    return foundation::PropertyListFile::setValue(filePath(), std::move(key), value);
}
