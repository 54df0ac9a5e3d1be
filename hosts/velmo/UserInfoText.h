#pragma once

// A property-list value as one line of compact JSON, for `velmo monitor`: dates as
// ISO 8601 text, data as base64 text.

#include "platform/foundation/Value.h"

#include <nlohmann/json.hpp>
#include <string>

namespace launcher {

class UserInfoText {
public:
    static nlohmann::json json(const foundation::Value& value);
    static std::string compact(const foundation::Dictionary& userInfo);
};

} // namespace launcher
