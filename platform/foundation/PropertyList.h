#pragma once

// Property-list text and bytes: XML (Apple's and GNUstep's doctype), binary
// ("bplist00") and OpenStep. Reading is capped (size and nesting depth); over a cap,
// or not a property list at all, reads as nothing.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class PropertyList {
public:
    static constexpr std::size_t maxBytes = 64 * 1024 * 1024;
    static constexpr std::size_t maxDepth = 256;

    // Any of the three forms, told apart by their first bytes.
    static std::optional<Value> parse(std::string_view bytes);
    // The same, frozen (Value::freeze): for a tree that is shared and never changed.
    static std::optional<Value> parseFrozen(std::string_view bytes);
    static std::optional<Value> parseXML(std::string_view bytes);
    static std::optional<Value> parseBinary(std::string_view bytes);
    static std::optional<Value> parseOpenStep(std::string_view text);

    // Apple's XML layout. Refuses (Error::Kind::Invalid) a string XML cannot carry.
    // expectedSize, when known (the size of the file it replaces), is made room for at
    // once, so that a large text does not grow by doubling.
    static Result<std::string> serializeXML(const Value& value, std::size_t expectedSize = 0);
    // The same text in pieces to be written one after the other; a long text is written on
    // several threads at once.
    static Result<std::vector<std::string>> serializeXMLInPieces(const Value& value,
                                                                 std::size_t expectedSize);
    // False for text the XML form cannot carry: a control character other than tab, line
    // feed and carriage return, U+FFFE, U+FFFF, or anything that is no well-formed UTF-8.
    static bool canStoreAsXML(std::string_view text);
    // "bplist00", used where the system carries user info as a binary property list.
    static std::string serializeBinary(const Value& value);

private:
    // The form told by the first bytes; xmlFrozen: XML is frozen as it is built.
    static std::optional<Value> parseInItsForm(std::string_view bytes, bool xmlFrozen);
};

} // namespace foundation
