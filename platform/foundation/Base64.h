#pragma once

// Base64 as property lists carry data: standard alphabet with padding.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class Base64 {
public:
    static std::string encode(std::span<const std::uint8_t> bytes);
    // White space anywhere is skipped; any other stray character fails.
    static std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
};

} // namespace foundation
