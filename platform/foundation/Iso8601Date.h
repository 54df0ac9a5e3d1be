#pragma once

// Dates as XML property lists write them: "YYYY-MM-DDTHH:MM:SSZ", always UTC.

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class Iso8601Date {
public:
    // Whole seconds; a fraction is dropped, as the XML form cannot carry it.
    static std::string format(double secondsSince1970);
    static std::optional<double> parse(std::string_view text);
};

} // namespace foundation
