#pragma once

// JSON as sent to the page: compact, and never failing on text that is not valid UTF-8
// (a malformed app name becomes replacement characters instead of an exception).

#include <nlohmann/json.hpp>
#include <string>

namespace display {

inline std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace display
