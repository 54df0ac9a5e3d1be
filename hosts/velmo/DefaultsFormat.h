#pragma once

// Property-list values as `defaults read` prints them: the old-style text form, four
// spaces a level, a container after "key = " opening on the same line. Text made only
// of ASCII letters and digits stands bare, anything else in quotes with C escapes and
// \Uxxxx for what is not ASCII; numbers in their shortest exact form (quoted where they
// hold a sign, a point or an exponent), booleans as 1 and 0, dates as
// "2024-01-02 03:04:05 +0000", data as {length = 3, bytes = 0x616263}. A value that
// stands alone (`defaults read DOMAIN KEY`) prints a text bare, as the value itself.

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace launcher::defaultsformat {

std::string describe(const foundation::Value& value);
// The value of one key, as `defaults read DOMAIN KEY` prints it.
std::string describeAlone(const foundation::Value& value);
// "string", "integer", "float", "boolean", "date", "data", "array", "dictionary".
std::string typeName(const foundation::Value& value);

std::string dateText(double secondsSince1970);
// "2024-01-02 03:04:05 +0000" (any offset), or ISO 8601 with a Z.
std::optional<double> parseDate(std::string_view text);

} // namespace launcher::defaultsformat
