#pragma once

// One hexadecimal digit: its value, as the readers of escapes, data and colours need it,
// and the digit of a value, as writers of escapes and generated names do.

#include <optional>

namespace foundation {

class HexDigit {
public:
    // 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; nothing for any other character.
    static constexpr std::optional<unsigned> value(char character) {
        if (character >= '0' && character <= '9')
            return static_cast<unsigned>(character - '0');
        if (character >= 'a' && character <= 'f')
            return static_cast<unsigned>(character - 'a' + 10);
        if (character >= 'A' && character <= 'F')
            return static_cast<unsigned>(character - 'A' + 10);
        return std::nullopt;
    }
    // The lower-case digit of a value from 0 to 15.
    static constexpr char character(unsigned value) { return "0123456789abcdef"[value & 0xf]; }
};

} // namespace foundation
