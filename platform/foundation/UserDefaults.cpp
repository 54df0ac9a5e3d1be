/*
 * Looks a key up in the suite's preference file first and in the registered defaults second, while
 * setObject writes to the file alone, so a stored value hides the default registered for the same
 * key.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"

namespace foundation {

UserDefaults::UserDefaults(std::string suiteName) : suiteName_(std::move(suiteName)) {}

std::optional<std::string> UserDefaults::filePath() const {
    // The name becomes part of the path, so it must pass as a domain first.
    if (!DeviceRoot::isValidDomain(suiteName_))
        return std::nullopt;
    return "/var/mobile/Library/Preferences/" + suiteName_ + ".plist";
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
    for (const auto& [key, value] : defaults)
        registered_.set(key, value);
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
    if (auto path = filePath()) {
        if (std::optional<Value> value = PropertyListFile::readShared(*path).valueCopy(key))
            return value;
    }
    if (const Value* fallback = registered_.find(key))
        return *fallback;
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    auto value = objectForKey(key);
    // A stored 0, text without a number and a missing key all give 0; objectForKey tells them
    // apart.
    return value ? value->integerValue() : 0;
}

Result<void> UserDefaults::setObject(Value value, std::string key) {
    auto path = filePath();
    if (!path)
        return Error{Error::Kind::Refused, "the suite \"" + suiteName_ + "\" is not a preference domain"};
    return PropertyListFile::setValue(*path, std::move(key), value);
}

} // namespace foundation
