#pragma once

// Texts compared as a person reads them: without the blanks around them ("  Confirm  "
// is the button a person calls "Confirm").

#include <string_view>

namespace foundation {

class Blanks {
public:
    static constexpr std::string_view trimmed(std::string_view text) {
        constexpr std::string_view blanks = " \t\n\r\f\v";
        const auto first = text.find_first_not_of(blanks);
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(blanks) - first + 1);
    }
};

} // namespace foundation
