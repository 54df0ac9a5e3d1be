#include "platform/foundation/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace foundation {

bool Utf8::isValid(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t index = 0;
    while (index < size) {
        unsigned char lead = bytes[index];
        if (lead < 0x80) {
            // Text is mostly ASCII: the rest of such a run eight bytes at a time.
            ++index;
            for (std::uint64_t word; size - index >= 8; index += 8) {
                std::memcpy(&word, bytes + index, sizeof word);
                if ((word & 0x8080808080808080) != 0)
                    break;
            }
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            if (lead == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        if (size - index < length)
            return false;
        if (bytes[index + 1] < low || bytes[index + 1] > high)
            return false;
        for (std::size_t next = 2; next < length; ++next) {
            if ((bytes[index + next] & 0xC0) != 0x80)
                return false;
        }
        index += length;
    }
    return true;
}

char32_t Utf8::next(std::string_view text, std::size_t& index) {
    auto lead = static_cast<unsigned char>(text[index]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1 || !isValid(text.substr(index, length))) {
        ++index;
        return length == 1 ? lead : 0xFFFD;
    }
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t offset = 1; offset < length; ++offset)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index + offset]) & 0x3F);
    index += length;
    return codePoint;
}

void Utf8::append(std::string& text, char32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

} // namespace foundation
