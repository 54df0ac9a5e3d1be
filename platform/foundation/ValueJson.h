#pragma once

// A property-list value as JSON, for the inspector, the journal and `velmo monitor`:
// dates as ISO 8601 text, data as base64 text. Nesting deeper than any real user info
// is elided ("…") rather than followed.

#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>
#include <string>

namespace foundation {

class ValueJson {
public:
    static nlohmann::json json(const Value& value);
    // One compact line; text that is not valid UTF-8 gets replacement characters.
    static std::string compact(const Dictionary& dictionary);
    static std::string compact(const nlohmann::json& json);
};

} // namespace foundation
