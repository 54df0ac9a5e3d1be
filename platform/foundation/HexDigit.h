#pragma once

// The value of one hexadecimal digit, as the readers of escapes, data and colours need it.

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
};

} // namespace foundation
