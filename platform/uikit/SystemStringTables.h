#pragma once

// The bytes of the platform's string tables by language folder, built into the library.

#include <cstddef>
#include <string_view>

struct SystemStringTable {
    std::string_view language;
    std::string_view bytes;
};

extern const SystemStringTable systemStringTables[];
extern const std::size_t systemStringTableCount;
