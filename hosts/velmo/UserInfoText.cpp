#include "hosts/velmo/UserInfoText.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Iso8601Date.h"

namespace launcher {

nlohmann::json UserInfoText::json(const foundation::Value& value) {
    using Type = foundation::Value::Type;
    switch (value.type()) {
    case Type::String:
        return *value.asString();
    case Type::Integer:
        return *value.asInteger();
    case Type::Real:
        return *value.asReal();
    case Type::Boolean:
        return *value.asBoolean();
    case Type::Date:
        return foundation::Iso8601Date::format(value.asDate()->secondsSince1970);
    case Type::Data:
        return foundation::Base64::encode(value.asData()->bytes);
    case Type::Array: {
        nlohmann::json array = nlohmann::json::array();
        // Held here: a loop over the optional's contents would outlive the optional.
        const foundation::Array elements = *value.asArray();
        for (const foundation::Value& element : elements)
            array.push_back(json(element));
        return array;
    }
    case Type::Dictionary:
        break;
    }
    nlohmann::json object = nlohmann::json::object();
    const foundation::Dictionary entries = *value.asDictionary();
    for (const auto& [key, element] : entries)
        object[key] = json(element);
    return object;
}

std::string UserInfoText::compact(const foundation::Dictionary& userInfo) {
    // Text from a device may be any bytes: bad UTF-8 is replaced rather than refused.
    return json(userInfo).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace launcher
