#include "platform/foundation/StringTable.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Utf8.h"

#include <algorithm>
#include <cstddef>

namespace foundation {

namespace {

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

struct DetectedEncoding {
    Encoding encoding;
    std::size_t markLength;
};

// How many leading bytes to inspect for UTF-16 without a byte-order mark.
constexpr std::size_t encodingSampleSize = 512;

DetectedEncoding detectEncoding(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return {Encoding::Utf16LittleEndian, 2};
    if (bytes.starts_with("\xFE\xFF"))
        return {Encoding::Utf16BigEndian, 2};
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3};
    // UTF-8 text has no zero bytes, while UTF-16 text has one in every ASCII
    // character: the side the zeros fall on tells the byte order.
    std::size_t zerosAtEven = 0, zerosAtOdd = 0;
    for (std::size_t index = 0; index < std::min(bytes.size(), encodingSampleSize); ++index) {
        if (bytes[index] == '\0')
            ++(index % 2 ? zerosAtOdd : zerosAtEven);
    }
    if (zerosAtOdd > zerosAtEven)
        return {Encoding::Utf16LittleEndian, 0};
    if (zerosAtEven > zerosAtOdd)
        return {Encoding::Utf16BigEndian, 0};
    return {Encoding::Utf8, 0};
}

// Unpaired surrogates become U+FFFD; a dangling odd byte at the end is no character.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    auto unitAt = [&](std::size_t index) -> char16_t {
        auto first = static_cast<unsigned char>(bytes[index]);
        auto second = static_cast<unsigned char>(bytes[index + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    };
    auto isHigh = [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; };
    auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; };
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
        char16_t unit = unitAt(index);
        if (isHigh(unit) && index + 3 < bytes.size() && isLow(unitAt(index + 2))) {
            char32_t codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (unitAt(index + 2) - 0xDC00);
            Utf8::append(text, codePoint);
            index += 2;
            continue;
        }
        Utf8::append(text, unit);
    }
    return text;
}

// The text as UTF-8, or nullopt when it claims to be UTF-8 and is not.
std::optional<std::string> textAsUtf8(std::string_view bytes) {
    DetectedEncoding detected = detectEncoding(bytes);
    bytes.remove_prefix(detected.markLength);
    if (detected.encoding != Encoding::Utf8)
        return utf16ToUtf8(bytes, detected.encoding == Encoding::Utf16BigEndian);
    if (!Utf8::isValid(bytes))
        return std::nullopt;
    return std::string(bytes);
}

std::optional<Value> parseRoot(std::string_view bytes) {
    // A binary table is bytes, not text: it must not go through the text decoding.
    if (bytes.starts_with("bplist"))
        return PropertyList::parseBinary(bytes);
    std::optional<std::string> text = textAsUtf8(bytes);
    if (!text)
        return std::nullopt;
    // Old-style is the default: a table of nothing but comments is an empty table.
    std::size_t start = text->find_first_not_of(" \t\r\n");
    if (start != std::string::npos && (*text)[start] == '<')
        return PropertyList::parseXML(*text);
    return PropertyList::parseOpenStep(*text);
}

} // namespace

std::optional<StringTable::Entries> StringTable::parse(std::string_view bytes) {
    std::optional<Value> root = parseRoot(bytes);
    std::optional<Dictionary> dictionary = root ? root->asDictionary() : std::nullopt;
    if (!dictionary)
        return std::nullopt;
    Entries entries;
    for (const auto& [key, value] : *dictionary) {
        if (const std::string* text = value.asString())
            entries.emplace(key, *text);
    }
    return entries;
}

} // namespace foundation
