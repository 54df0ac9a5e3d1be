/*
 * Turns a property-list value into a JSON tree by recursion, then prints such a tree on one line;
 * the dictionary overload of compact() chains the two steps.
 */
#include "platform/foundation/ValueJson.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Iso8601Date.h"

namespace foundation {

namespace {

constexpr int maximumDepth = 16;

nlohmann::json jsonAtDepth(const Value& value, int depth) {
    // Checked before the type, so leaves are elided too: with the root at depth 0, an array at
    // depth 16 still appears, but each of its elements becomes "…".
    if (depth > maximumDepth)
        return "…";
    switch (value.type()) {
    case Value::Type::String:
        return *value.asString();
    case Value::Type::Integer:
        return *value.asInteger();
    case Value::Type::Real:
        // An infinity or NaN passes through here, and dump() later writes it as null.
        return *value.asReal();
    case Value::Type::Boolean:
        return *value.asBoolean();
    case Value::Type::Date:
        return Iso8601Date::format(value.asDate()->secondsSince1970);
    case Value::Type::Data:
        return Base64::encode(value.asData()->bytes);
    case Value::Type::Array: {
        nlohmann::json array = nlohmann::json::array();
        for (const Value& element : value.arrayIfAny()->contents())
            array.push_back(jsonAtDepth(element, depth + 1));
        return array;
    }
    case Value::Type::Dictionary:
        break;
    }
    // Made explicitly as an object, so an empty dictionary gives {} rather than null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, element] : value.dictionaryIfAny()->contents())
        object[key] = jsonAtDepth(element, depth + 1);
    return object;
}

} // namespace

nlohmann::json ValueJson::json(const Value& value) {
    return jsonAtDepth(value, 0);
}

std::string ValueJson::compact(const Dictionary& dictionary) {
    // The Value made implicitly here shares the dictionary's container.
    return compact(json(dictionary));
}

std::string ValueJson::compact(const nlohmann::json& json) {
    // Text from a device may be any bytes: bad UTF-8 is replaced rather than refused.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace foundation
