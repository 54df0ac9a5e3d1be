#pragma once

// UTF-8 checks and encoding shared by the property-list readers and writers.

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

class Utf8 {
public:
    // True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
    static bool isValid(std::string_view text);
    // True when no byte has its high bit set.
    static bool isAscii(std::string_view text);
    static constexpr std::size_t maxBytes = 4;
    // Appends a code point; surrogates and values past U+10FFFF become U+FFFD.
    static void append(std::string& text, char32_t codePoint);
    // The same, written at bytes (room for maxBytes); returns how many it took.
    static std::size_t write(char32_t codePoint, char* bytes);
    // The code point starting at `index`, which moves past it; a malformed sequence
    // reads as U+FFFD and moves one byte.
    static char32_t next(std::string_view text, std::size_t& index);
};

} // namespace foundation
