#include "prefs/framework/UIColorHex.h"

#include "platform/foundation/HexDigit.h"
#include "platform/foundation/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// One unsigned 32-bit hexadecimal number from the start of the text, up to the first
// character that is not a digit; 0 when nothing is readable. A number too large for 32
// bits reads as the largest one, as the platform's scanner answers it.
std::uint32_t scanHexNumber(std::string_view text) {
    std::uint64_t number = 0;
    for (char character : text) {
        auto digit = foundation::HexDigit::value(character);
        if (!digit)
            break;
        number = number * 16 + *digit;
        if (number > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(number);
}

// The length as the platform's strings count it: in UTF-16 code units.
std::size_t utf16Length(std::string_view text) {
    std::size_t length = 0;
    for (std::size_t index = 0; index < text.size();)
        length += foundation::Utf8::next(text, index) > 0xFFFF ? 2 : 1;
    return length;
}

// The channel of `bits` bits whose lowest bit is `shift`, between 0 and 1.
double channel(std::uint32_t number, int shift, int bits) {
    const std::uint32_t mask = (1u << bits) - 1;
    return static_cast<double>((number >> shift) & mask) / mask;
}

UIColor opaqueColorFromRRGGBB(std::uint32_t number) {
    return UIColor(channel(number, 16, 8), channel(number, 8, 8), channel(number, 0, 8), 1.0);
}

} // namespace

UIColor UIColorHex::colorFromHex(std::string_view text) {
    if (text.starts_with('#'))
        text.remove_prefix(1);
    const std::uint32_t number = scanHexNumber(text);
    switch (utf16Length(text)) {
    case 3:
        return UIColor(channel(number, 8, 4), channel(number, 4, 4), channel(number, 0, 4), 1.0);
    case 4:
        return UIColor(channel(number, 12, 4), channel(number, 8, 4), channel(number, 4, 4),
                       channel(number, 0, 4));
    case 6:
        return opaqueColorFromRRGGBB(number);
    case 8:
        return UIColor(channel(number, 24, 8), channel(number, 16, 8), channel(number, 8, 8),
                       channel(number, 0, 8));
    default:
        return UIColor(0, 0, 0, 0);
    }
}

UIColor UIColorHex::colorFromHexString(std::string_view text) {
    // The first character is skipped whole, also when it takes several bytes.
    std::size_t afterFirst = 0;
    if (!text.empty())
        (void)foundation::Utf8::next(text, afterFirst);
    return opaqueColorFromRRGGBB(scanHexNumber(text.substr(afterFirst)));
}
