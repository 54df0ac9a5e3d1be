/*
 * Converts between bytes and Base64 text by regrouping 24 bits at a time: three bytes on one side,
 * four six-bit digits on the other. Decoding sends each character through a table built at compile
 * time, so one lookup both classifies it and gives its digit value.
 */
#include "platform/foundation/Base64.h"

#include <array>

namespace foundation {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Negative, so these marks cannot clash with the digit values 0 to 63 in the same table.
constexpr std::int8_t notBase64 = -1;
constexpr std::int8_t space = -2;
constexpr std::int8_t padding = -3;

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(notBase64);
    for (std::size_t index = 0; index < alphabet.size(); ++index)
        table[static_cast<unsigned char>(alphabet[index])] = static_cast<std::int8_t>(index);
    for (char blank : {' ', '\t', '\n', '\r', '\f', '\v'})
        table[static_cast<unsigned char>(blank)] = space;
    table['='] = padding;
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

} // namespace

std::string Base64::encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        std::uint32_t group = (bytes[index] << 16) | (bytes[index + 1] << 8) | bytes[index + 2];
        text.push_back(alphabet[(group >> 18) & 63]);
        text.push_back(alphabet[(group >> 12) & 63]);
        text.push_back(alphabet[(group >> 6) & 63]);
        text.push_back(alphabet[group & 63]);
    }
    std::size_t rest = bytes.size() - index;
    // One or two bytes are left, padded with zero bits: the single byte 0x4D splits into digits 19
    // and 16, giving "TQ==".
    if (rest > 0) {
        std::uint32_t group = bytes[index] << 16;
        if (rest == 2)
            group |= bytes[index + 1] << 8;
        text.push_back(alphabet[(group >> 18) & 63]);
        text.push_back(alphabet[(group >> 12) & 63]);
        text.push_back(rest == 2 ? alphabet[(group >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64::decode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int digits = 0;
    int paddings = 0;
    for (char character : text) {
        std::int8_t code = decodeTable[static_cast<unsigned char>(character)];
        if (code == space)
            continue;
        if (code == notBase64)
            return std::nullopt;
        if (code == padding) {
            ++paddings;
            continue;
        }
        // Only padding and white space may follow the first padding character.
        if (paddings > 0)
            return std::nullopt; // Data after padding.
        group = (group << 6) | static_cast<std::uint32_t>(code);
        if (++digits == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            digits = 0;
        }
    }
    // A lone leftover digit carries six bits, too few for a byte. Padding may be absent: "TQ"
    // decodes like "TQ==".
    if (digits == 1 || paddings > 2)
        return std::nullopt;
    // Two digits hold 12 bits, of which the low 4 are dropped: (19 << 6 | 16) >> 4 is 0x4D again.
    // Three hold 18 and drop 2.
    if (digits == 2) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (digits == 3) {
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

} // namespace foundation
