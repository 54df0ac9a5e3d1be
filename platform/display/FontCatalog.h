#pragma once

// The registered fonts the page has been told of, each by a number that stays the same
// for the rest of the process (registrations last as long), so the page loads a font
// once and the server finds its file by that number, never by a name or a path from a
// request. Use it on the main thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace display {

class FontCatalog {
public:
    // The number of the registered font with this PostScript name; nullopt when no font
    // of that name is registered (a system font).
    static std::optional<std::uint64_t> identifierOf(std::string_view postScriptName);
    // The host file of the font with that number.
    static std::optional<std::filesystem::path> fileOf(std::uint64_t identifier);
};

} // namespace display
