#pragma once

// Reads an XML property list (Apple's or GNUstep's doctype) straight into a Value,
// in one pass over the bytes and without a document tree. Malformed input, invalid
// UTF-8 text or nesting past the cap reads as nothing.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace foundation {

class XmlPropertyListReader {
public:
    // frozen: the tree comes frozen (Value::freeze), at less cost than a walk after.
    static std::optional<Value> read(std::string_view bytes, std::size_t maxDepth, bool frozen = false);
};

} // namespace foundation
