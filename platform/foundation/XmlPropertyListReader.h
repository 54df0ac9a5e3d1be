#pragma once

// Reads an XML property list (Apple's or GNUstep's doctype) with pugixml straight
// into a Value. Malformed input, invalid UTF-8 text or nesting past the cap reads
// as nothing.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace foundation {

class XmlPropertyListReader {
public:
    static std::optional<Value> read(std::string_view bytes, std::size_t maxDepth);
};

} // namespace foundation
