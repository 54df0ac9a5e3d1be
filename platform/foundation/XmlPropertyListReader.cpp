#include "platform/foundation/XmlPropertyListReader.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Iso8601Date.h"
#include "platform/foundation/Utf8.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

namespace foundation {

namespace {

constexpr std::string_view whiteSpace = " \t\r\n";

std::string_view trimmed(std::string_view text) {
    std::size_t start = text.find_first_not_of(whiteSpace);
    if (start == std::string_view::npos)
        return {};
    return text.substr(start, text.find_last_not_of(whiteSpace) - start + 1);
}

bool isBlank(const char* text) {
    return trimmed(text).empty();
}

// The text of a leaf element: its embedded value plus any text or CDATA children
// (a comment splits the text into several). An element inside makes it malformed.
std::optional<std::string> textOf(pugi::xml_node element) {
    std::string text = element.value();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)
            return std::nullopt;
        text += child.value();
    }
    if (!Utf8::isValid(text))
        return std::nullopt;
    return text;
}

// Decimal or "0x" hexadecimal, with a sign. Values past INT64_MAX up to UINT64_MAX
// wrap, as the binary form stores them.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
        return static_cast<std::int64_t>(0 - magnitude);
    }
    return static_cast<std::int64_t>(magnitude);
}

// Decimal with an optional exponent, and the infinities and NaN as the system writes them.
std::optional<double> parseReal(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    double number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -number : number;
}

class Converter {
public:
    explicit Converter(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    std::optional<Value> convert(pugi::xml_node element, std::size_t depth) const {
        const char* name = element.name();
        if (std::strcmp(name, "string") == 0)
            return leaf(element, [](std::string text) { return Value(std::move(text)); });
        if (std::strcmp(name, "dict") == 0)
            return dictionary(element, depth + 1);
        if (std::strcmp(name, "array") == 0)
            return array(element, depth + 1);
        if (std::strcmp(name, "integer") == 0)
            return leaf(element, [](const std::string& text) { return parseInteger(text); });
        if (std::strcmp(name, "real") == 0)
            return leaf(element, [](const std::string& text) { return parseReal(text); });
        if (std::strcmp(name, "true") == 0)
            return Value(true);
        if (std::strcmp(name, "false") == 0)
            return Value(false);
        if (std::strcmp(name, "date") == 0)
            return leaf(element, [](const std::string& text) -> std::optional<Value> {
                auto seconds = Iso8601Date::parse(trimmed(text));
                return seconds ? std::optional<Value>(Date{*seconds}) : std::nullopt;
            });
        if (std::strcmp(name, "data") == 0)
            return leaf(element, [](const std::string& text) -> std::optional<Value> {
                auto bytes = Base64::decode(text);
                return bytes ? std::optional<Value>(Data{std::move(*bytes)}) : std::nullopt;
            });
        return std::nullopt;
    }

private:
    template <typename Make> static std::optional<Value> leaf(pugi::xml_node element, Make make) {
        std::optional<std::string> text = textOf(element);
        if (!text)
            return std::nullopt;
        return make(std::move(*text));
    }

    // Whitespace between the elements of a container is allowed, other text is not.
    static bool isBlankText(pugi::xml_node node) {
        return (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && isBlank(node.value());
    }

    std::optional<Value> array(pugi::xml_node element, std::size_t depth) const {
        if (depth > maxDepth_ || !isBlank(element.value()))
            return std::nullopt;
        Array result;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                if (!isBlankText(child))
                    return std::nullopt;
                continue;
            }
            std::optional<Value> item = convert(child, depth);
            if (!item)
                return std::nullopt;
            result.append(std::move(*item));
        }
        return result;
    }

    std::optional<Value> dictionary(pugi::xml_node element, std::size_t depth) const {
        if (depth > maxDepth_ || !isBlank(element.value()))
            return std::nullopt;
        Dictionary result;
        std::optional<std::string> key;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                if (!isBlankText(child))
                    return std::nullopt;
                continue;
            }
            if (!key) {
                if (std::strcmp(child.name(), "key") != 0 || !(key = textOf(child)))
                    return std::nullopt;
                continue;
            }
            std::optional<Value> item = convert(child, depth);
            if (!item)
                return std::nullopt;
            result.set(std::move(*key), std::move(*item));
            key.reset();
        }
        if (key)
            return std::nullopt; // A key without its value.
        return result;
    }

    std::size_t maxDepth_;
};

// The one element child of a node; text other than whitespace or a second element fails.
std::optional<pugi::xml_node> onlyElement(pugi::xml_node parent) {
    std::optional<pugi::xml_node> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            if (found)
                return std::nullopt;
            found = child;
        } else if (child.type() == pugi::node_pcdata && !isBlank(child.value())) {
            return std::nullopt;
        }
    }
    return found;
}

} // namespace

std::optional<Value> XmlPropertyListReader::read(std::string_view bytes, std::size_t maxDepth) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(byteOrderMark))
        bytes.remove_prefix(byteOrderMark.size());
    // Leaf text comes embedded in its element; whitespace-only text is kept only where
    // it is an element's whole content, as in <string> </string>.
    constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                                 pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_utf8))
        return std::nullopt;
    std::optional<pugi::xml_node> root = onlyElement(document);
    if (!root)
        return std::nullopt;
    if (std::strcmp(root->name(), "plist") == 0) {
        if (!isBlank(root->value()) || !(root = onlyElement(*root)))
            return std::nullopt;
    }
    return Converter(maxDepth).convert(*root, 0);
}

} // namespace foundation
