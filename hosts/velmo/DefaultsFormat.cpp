/*
 * Turns property-list values into the text that `defaults` prints, and converts dates to and from
 * text. The describing functions walk a value recursively, passing down the depth that sets the
 * indentation; leaves other than data become plain text first and are quoted afterwards where
 * needed. A value that stands alone skips that quoting. No state is kept between calls, so they
 * may come in any order.
 */
#include "hosts/velmo/DefaultsFormat.h"

#include "platform/foundation/Iso8601Date.h"
#include "platform/foundation/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace launcher::defaultsformat {

namespace {

using foundation::Value;

std::string indent(int level) {
    return std::string(static_cast<std::size_t>(level) * 4, ' ');
}

// Empty text is not bare, so it prints as a pair of quotes and stays visible. A dot, a hyphen, a
// space or a non-ASCII byte also forces quotes: com1 stands bare, com.1 does not.
bool isBare(std::string_view text) {
    if (text.empty())
        return false;
    for (char character : text) {
        bool alphanumeric = (character >= 'a' && character <= 'z') ||
                            (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9');
        if (!alphanumeric)
            return false;
    }
    return true;
}

void appendUnit(std::string& out, char32_t unit) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\U%04x", static_cast<unsigned>(unit & 0xFFFF));
    out += hex;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t index = 0; index < text.size();) {
        char32_t point = foundation::Utf8::next(text, index);
        switch (point) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        // Control characters without a case above take the \U form too: U+0007 becomes \U0007.
        default:
            if (point >= 0x20 && point < 0x7f) {
                out += static_cast<char>(point);
            } else if (point < 0x10000) {
                appendUnit(out, point);
            } else {
                // A code point past 0xFFFF becomes a UTF-16 surrogate pair, since \U holds four
                // digits here. U+1F600 leaves 0xF600, whose high bits 0x3D and low ten bits 0x200
                // give \Ud83d\Ude00.
                point -= 0x10000;
                appendUnit(out, 0xD800 + (point >> 10));
                appendUnit(out, 0xDC00 + (point & 0x3FF));
            }
        }
    }
    return out + "\"";
}

std::string token(std::string_view text) {
    return isBare(text) ? std::string(text) : quoted(text);
}

std::string realText(double number) {
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number > 0 ? "inf" : "-inf";
    char text[32];
    // With no format or precision, to_chars writes the shortest digits that read back as the same
    // double, so 0.1 stays 0.1. That takes at most 24 characters, so the buffer suffices.
    auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return std::string(text, end);
}

std::string dataText(const foundation::Data& data) {
    std::string out = "{length = " + std::to_string(data.bytes.size()) + ", bytes = 0x";
    static constexpr char digits[] = "0123456789abcdef";
    for (std::uint8_t byte : data.bytes) {
        // High half first: 0x6a gives 6, then a.
        out += digits[byte >> 4];
        out += digits[byte & 0xf];
    }
    return out + "}";
}

// The text of a leaf, before quoting.
std::string leafText(const Value& value) {
    switch (value.type()) {
    case Value::Type::String:
        return *value.asString();
    case Value::Type::Integer:
        return std::to_string(*value.asInteger());
    case Value::Type::Real:
        return realText(*value.asReal());
    case Value::Type::Boolean:
        return *value.asBoolean() ? "1" : "0";
    case Value::Type::Date:
        return dateText(value.asDate()->secondsSince1970);
    // Data, arrays and dictionaries have no leaf text; both callers handle them before coming
    // here.
    default:
        return "";
    }
}

// Data returns before the leaf path, because token would put its braces and spaces in quotes. The
// opening bracket is not indented here, as the caller has written what precedes it; level places
// the elements and the closing bracket.
std::string describeAt(const Value& value, int level) {
    if (const foundation::Data* data = value.asData())
        return dataText(*data);
    if (auto array = value.asArray()) {
        std::string out = "(";
        // The comma goes before every element but the first, so none trails the last.
        for (std::size_t index = 0; index < array->size(); ++index)
            out += std::string(index ? "," : "") + "\n" + indent(level + 1) +
                   describeAt(array->at(index), level + 1);
        return out + "\n" + indent(level) + ")";
    }
    if (auto dictionary = value.asDictionary()) {
        std::string out = "{";
        for (const auto& [key, element] : *dictionary) {
            std::string text = describeAt(element, level + 1);
            // A container opens after "key = ", indented as the key's own level.
            bool container = element.isArray() || element.isDictionary();
            out += "\n" + indent(level + 1) + token(key) + " = " + (container ? indent(level + 1) : "") +
                   text + ";";
        }
        return out + "\n" + indent(level) + "}";
    }
    return token(leafText(value));
}

} // namespace

std::string describe(const Value& value) {
    return describeAt(value, 0);
}

// Only the outermost value is spared its quotes: text inside an array still goes through describe
// and is quoted as usual.
std::string describeAlone(const Value& value) {
    if (value.isString() || value.type() == Value::Type::Date || value.isNumber() ||
        value.type() == Value::Type::Boolean)
        return leafText(value);
    return describe(value);
}

std::string typeName(const Value& value) {
    switch (value.type()) {
    case Value::Type::String:
        return "string";
    case Value::Type::Integer:
        return "integer";
    case Value::Type::Real:
        return "float";
    case Value::Type::Boolean:
        return "boolean";
    case Value::Type::Date:
        return "date";
    case Value::Type::Data:
        return "data";
    case Value::Type::Array:
        return "array";
    case Value::Type::Dictionary:
        return "dictionary";
    }
    return "string";
}

std::string dateText(double secondsSince1970) {
    // floor keeps times before 1970 in the right second: -0.5 becomes -1, which is 23:59:59, where
    // a plain cast would give 0.
    std::time_t seconds = static_cast<std::time_t>(std::floor(secondsSince1970));
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

std::optional<double> parseDate(std::string_view text) {
    if (auto iso = foundation::Iso8601Date::parse(text))
        return iso;
    std::tm parts{};
    int offset = 0;
    char sign = '+';
    std::string copy(text);
    int consumed = 0;
    // %n records how many characters were read and does not count among the 8 conversions;
    // comparing it with the length rejects trailing text.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d %c%4d%n", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &sign, &offset,
                    &consumed) != 8 ||
        consumed != static_cast<int>(copy.size()) || (sign != '+' && sign != '-') || parts.tm_mon < 1 ||
        parts.tm_mon > 12 || parts.tm_mday < 1 || parts.tm_mday > 31 || parts.tm_hour > 23 ||
        parts.tm_min > 59 || parts.tm_sec > 60 || offset % 100 > 59)
        return std::nullopt;
    // tm counts years from 1900 and months from 0, so the shift comes after the range checks.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    double seconds = static_cast<double>(::timegm(&parts));
    // The offset is read as one number, hhmm: +0530 gives 530, so 5 hours and 30 minutes, 19800
    // seconds, which are subtracted to reach UTC.
    double offsetSeconds = (offset / 100) * 3600.0 + (offset % 100) * 60.0;
    return sign == '+' ? seconds - offsetSeconds : seconds + offsetSeconds;
}

} // namespace launcher::defaultsformat
