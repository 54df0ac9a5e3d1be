#pragma once

// A preference domain named by a specifier's "defaults": its file
// "/User/Library/Preferences/<domain>.plist", read as it is at every call (one parse
// shared until the file changes) and rewritten whole, atomically, keeping every other
// key it holds at that moment.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

class PreferenceDomain {
public:
    // Nullopt for a name that is not reverse-DNS, which could name a file elsewhere.
    static std::optional<PreferenceDomain> named(std::string_view domain);

    const std::string& name() const { return name_; }
    std::string filePath() const;

    // The stored value of key; nullopt when the file is missing, unreadable or has none.
    std::optional<foundation::Value> value(std::string_view key) const;
    // Reads the file afresh (missing or unreadable: empty), sets key and writes it all.
    // A file that existed but could not be read keeps its bytes beside it.
    foundation::Result<void> setValue(std::string key, foundation::Value value) const;

private:
    explicit PreferenceDomain(std::string name) : name_(std::move(name)) {}

    std::string name_;
};
