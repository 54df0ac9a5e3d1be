/*
 * Checks, decodes and encodes UTF-8. next() asks isValid() about one sequence at a time, so both
 * agree on what is malformed, and append() leaves the encoding to write(). Decoder and encoder put
 * U+FFFD in place of what UTF-8 may not hold, so neither has a failure to report.
 */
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
            // index is at most size here, so the subtraction cannot wrap. memcpy reads at any
            // alignment, and the mask is the same in either byte order. A word with a high bit set
            // is left to the outer loop, which finds the exact byte.
            for (std::uint64_t word; size - index >= 8; index += 8) {
                std::memcpy(&word, bytes + index, sizeof word);
                if ((word & 0x8080808080808080) != 0)
                    break;
            }
            continue;
        }
        std::size_t length;
        // low and high bound the second byte alone, where overlong forms, surrogates and values
        // past the range show: E0 9F BF fails because 9F is below A0. Later bytes need only lie in
        // 80 to BF.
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
            // Stray continuation bytes (80 to BF), the overlong leads C0 and C1, and F5 to FF end
            // here.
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

bool Utf8::isAscii(std::string_view text) {
    std::size_t index = 0;
    // Eight bytes at a time: none may have its high bit set.
    for (; index + 8 <= text.size(); index += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + index, sizeof word);
        if ((word & 0x8080808080808080u) != 0)
            return false;
    }
    for (; index < text.size(); ++index) {
        if (static_cast<unsigned char>(text[index]) >= 0x80)
            return false;
    }
    return true;
}

char32_t Utf8::next(std::string_view text, std::size_t& index) {
    auto lead = static_cast<unsigned char>(text[index]);
    // A first guess from the lead byte, which isValid() then confirms: a stray continuation byte
    // counts as 2 and fails there, and so does a sequence cut off by the end of the text. index
    // must be below the size.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1 || !isValid(text.substr(index, length))) {
        ++index;
        return length == 1 ? lead : 0xFFFD;
    }
    // The mask keeps the lead's payload bits: for E2 82 AC it is 0F, which gives 2, then 0x82,
    // then 0x20AC.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t offset = 1; offset < length; ++offset)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index + offset]) & 0x3F);
    index += length;
    return codePoint;
}

std::size_t Utf8::write(char32_t codePoint, char* bytes) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        bytes[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

void Utf8::append(std::string& text, char32_t codePoint) {
    char bytes[maxBytes];
    // Arguments are evaluated before the call, so write() has filled bytes by the time append
    // reads them.
    text.append(bytes, write(codePoint, bytes));
}

} // namespace foundation
