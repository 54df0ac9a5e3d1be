/*
 * Looks up values in a request's ordered name-value lists by linear scan: header lookups go
 * through findField() and ignore case, while query names must match exactly.
 */
#include "platform/http/Request.h"

#include <strings.h>

namespace http {

bool sameFieldName(std::string_view left, std::string_view right) {
    // The sizes are compared first because strncasecmp() stops at the given length, where "Host"
    // would match "Hostname".
    return left.size() == right.size() && ::strncasecmp(left.data(), right.data(), left.size()) == 0;
}

const std::string* findField(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (sameFieldName(key, name))
            return &value;
    }
    return nullptr;
}

std::string Request::header(std::string_view name) const {
    const std::string* value = findField(headers, name);
    return value ? *value : std::string();
}

bool Request::hasHeader(std::string_view name) const {
    return findField(headers, name) != nullptr;
}

std::string Request::queryValue(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

} // namespace http
