#pragma once

// A ".strings" table: the localised texts of a bundle, key to text. Read in each form
// the system accepts: old-style ("key" = "text";), an XML or binary property list whose
// root is a dictionary of strings; as UTF-8 or UTF-16 (either byte order, with or
// without a byte-order mark).

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class StringTable {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    // Nullopt when the bytes are no string table. Entries whose value is not a string
    // are left out.
    static std::optional<Entries> parse(std::string_view bytes);
};

} // namespace foundation
