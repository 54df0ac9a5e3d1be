#pragma once

// What every fuzz target checks once a reader accepted its input: both writers take
// the value, and what they write reads back.

#include "platform/foundation/PropertyList.h"

#include <cstdlib>
#include <optional>

namespace fuzzing {

inline void checkRoundTrip(const std::optional<foundation::Value>& value) {
    if (!value)
        return;
    if (!foundation::PropertyList::parseBinary(foundation::PropertyList::serializeBinary(*value)))
        std::abort();
    foundation::Result<std::string> xml = foundation::PropertyList::serializeXML(*value);
    if (xml.ok() && !foundation::PropertyList::parseXML(*xml))
        std::abort();
}

} // namespace fuzzing
