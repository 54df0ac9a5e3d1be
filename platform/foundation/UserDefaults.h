#pragma once

// A user-defaults suite: the values of one preference domain, kept in the domain's file
// "/var/mobile/Library/Preferences/<suite>.plist". Every read sees the file as it is now
// (one parse shared until the file changes), and every write reads it afresh and writes
// through only the key it sets, so values that others wrote in the meantime stay. Registered defaults live in
// memory and answer for keys the file lacks.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class UserDefaults {
public:
    // A suite whose name is not a reverse-DNS domain has no file: reads give the
    // registered defaults and writes fail.
    explicit UserDefaults(std::string suiteName);

    const std::string& suiteName() const { return suiteName_; }
    // Nullopt when the name cannot have a file.
    std::optional<std::string> filePath() const;

    // Adds to the registered defaults; a key registered again takes the new value.
    void registerDefaults(const Dictionary& defaults);

    // The stored value, else the registered default.
    std::optional<Value> objectForKey(std::string_view key) const;
    // The value as an integer (numbers, booleans and numeric text); 0 when there is none.
    std::int64_t integerForKey(std::string_view key) const;

    Result<void> setObject(Value value, std::string key);
    // Writes go through at once, so there is nothing left to save; true as the
    // platform answers when all is saved.
    bool synchronize() const { return true; }

private:
    std::string suiteName_;
    Dictionary registered_;
};

} // namespace foundation
