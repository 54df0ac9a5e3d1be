#include "platform/foundation/XmlPropertyListWriter.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Iso8601Date.h"
#include "platform/foundation/Utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace foundation {

namespace {

constexpr std::string_view header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                    "<plist version=\"1.0\">\n";
constexpr std::string_view footer = "</plist>\n";
// Base64 lines of data are as long as the system makes them.
constexpr std::size_t base64LineLength = 76;
// An array is shared out among threads from this many items, in shares of at least
// itemsPerShare, where the text is long enough for the threads to pay.
constexpr std::size_t sharedFromItems = 2048;
constexpr std::size_t itemsPerShare = 512;
constexpr std::size_t mostShares = 16;
constexpr std::size_t sharedFromExpectedBytes = std::size_t{1} << 20;

// U+FFFE and U+FFFF, encoded EF BF BE and EF BF BF.
bool isFFFEOrFFFF(std::string_view bytes) {
    return bytes.size() == 3 && bytes.starts_with("\xEF\xBF") &&
           (static_cast<unsigned char>(bytes[2]) | 1) == 0xBF;
}

// What the writer does with each byte of a text: copies it, writes it as an entity,
// refuses the text (controls other than tab and line feed, which XML cannot carry), or
// checks the UTF-8 sequence it begins.
enum ByteClass : unsigned char { copied, entity, refused, multibyte };

constexpr std::array<ByteClass, 256> byteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (unsigned byte = 0; byte < 0x20; ++byte)
        classes[byte] = refused;
    classes['\t'] = classes['\n'] = copied;
    classes['&'] = classes['<'] = classes['>'] = classes['\r'] = entity;
    for (unsigned byte = 0x80; byte < 0x100; ++byte)
        classes[byte] = multibyte;
    return classes;
}();

std::string_view entityOf(char character) {
    switch (character) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        // A raw carriage return would read back as a line feed.
        return "&#13;";
    }
}

// Appends text escaped, in one pass that also checks it; false when XML cannot carry it.
bool appendCarried(std::string& output, std::string_view text) {
    std::size_t start = 0;
    bool validated = false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        switch (byteClasses[static_cast<unsigned char>(text[index])]) {
        case copied:
            continue;
        case refused:
            return false;
        case multibyte:
            // Well-formed UTF-8 holds no surrogates; the bytes before are ASCII.
            if (!validated && !(validated = Utf8::isValid(text.substr(index))))
                return false;
            if (isFFFEOrFFFF(text.substr(index, 3)))
                return false;
            continue;
        case entity:
            output.append(text.substr(start, index - start));
            output.append(entityOf(text[index]));
            start = index + 1;
        }
    }
    output.append(text.substr(start));
    return true;
}

// The start of a refused text for the error message, with control characters masked.
std::string printablePrefix(std::string_view text) {
    constexpr std::size_t shown = 40;
    std::string prefix;
    for (char character : text.substr(0, shown))
        prefix += static_cast<unsigned char>(character) < 0x20 ? '?' : character;
    return text.size() > shown ? prefix + "..." : prefix;
}

std::string realText(double number) {
    if (std::isnan(number))
        return "nan";
    if (std::isinf(number))
        return number > 0 ? "+infinity" : "-infinity";
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, number).ptr;
    return std::string(text, end);
}

} // namespace

bool XmlPropertyListWriter::canCarry(std::string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        auto byte = static_cast<unsigned char>(text[index]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
        if (byte == 0xEF && isFFFEOrFFFF(text.substr(index, 3)))
            return false;
    }
    // Well-formed UTF-8 holds no surrogates.
    return Utf8::isValid(text);
}

XmlPropertyListWriter::XmlPropertyListWriter(std::size_t expectedSize, bool writesInPieces)
    : expectedSize_(expectedSize),
      writesInPieces_(writesInPieces && expectedSize >= sharedFromExpectedBytes) {
    // A little more than the file it replaces, which most edits leave about as long.
    output_.reserve(expectedSize + expectedSize / 16);
}

bool XmlPropertyListWriter::appendDocument(const Value& value) {
    output_.append(header);
    if (!appendValue(value, 0))
        return false;
    output_.append(footer);
    return true;
}

Result<std::string> XmlPropertyListWriter::write(const Value& value, std::size_t expectedSize) {
    XmlPropertyListWriter writer(expectedSize, false);
    if (!writer.appendDocument(value))
        return Error{Error::Kind::Invalid, "XML cannot carry the text \"" + writer.refusedText_ + "\""};
    return std::move(writer.output_);
}

Result<std::vector<std::string>> XmlPropertyListWriter::writeInPieces(const Value& value,
                                                                      std::size_t expectedSize) {
    XmlPropertyListWriter writer(expectedSize, true);
    if (!writer.appendDocument(value))
        return Error{Error::Kind::Invalid, "XML cannot carry the text \"" + writer.refusedText_ + "\""};
    writer.finishedPieces_.push_back(std::move(writer.output_));
    return std::move(writer.finishedPieces_);
}

void XmlPropertyListWriter::indent(std::size_t level) {
    output_.append(level, '\t');
}

// Elements are most of the output: each tag goes on in one append where it fits the
// buffer, as the common ones at the common depths do.
void XmlPropertyListWriter::openElement(std::string_view tag, std::size_t level) {
    char text[64];
    if (level + tag.size() + 2 > sizeof text) {
        indent(level);
        output_.append("<").append(tag).append(">");
        return;
    }
    std::memset(text, '\t', level);
    text[level] = '<';
    std::memcpy(text + level + 1, tag.data(), tag.size());
    text[level + 1 + tag.size()] = '>';
    output_.append(text, level + tag.size() + 2);
}

void XmlPropertyListWriter::closeElement(std::string_view tag) {
    char text[64];
    if (tag.size() + 4 > sizeof text) {
        output_.append("</").append(tag).append(">\n");
        return;
    }
    text[0] = '<';
    text[1] = '/';
    std::memcpy(text + 2, tag.data(), tag.size());
    std::memcpy(text + 2 + tag.size(), ">\n", 2);
    output_.append(text, tag.size() + 4);
}

void XmlPropertyListWriter::appendLeaf(std::string_view tag, std::string_view text, std::size_t level) {
    openElement(tag, level);
    output_ += text;
    closeElement(tag);
}

bool XmlPropertyListWriter::appendText(std::string_view tag, std::string_view text, std::size_t level) {
    openElement(tag, level);
    if (!appendCarried(output_, text)) {
        refusedText_ = printablePrefix(text);
        return false;
    }
    closeElement(tag);
    return true;
}

void XmlPropertyListWriter::appendData(const Data& data, std::size_t level) {
    indent(level);
    output_ += "<data>\n";
    std::string text = Base64::encode(data.bytes);
    for (std::size_t start = 0; start < text.size(); start += base64LineLength) {
        indent(level);
        output_.append(std::string_view(text).substr(start, base64LineLength));
        output_ += '\n';
    }
    indent(level);
    output_ += "</data>\n";
}

bool XmlPropertyListWriter::appendValue(const Value& value, std::size_t level) {
    switch (value.type()) {
    case Value::Type::String:
        return appendText("string", *value.asString(), level);
    case Value::Type::Integer: {
        char text[24];
        auto end = std::to_chars(text, text + sizeof text, *value.asInteger()).ptr;
        appendLeaf("integer", std::string_view(text, end - text), level);
        return true;
    }
    case Value::Type::Real:
        appendLeaf("real", realText(*value.asReal()), level);
        return true;
    case Value::Type::Boolean:
        indent(level);
        output_ += *value.asBoolean() ? "<true/>\n" : "<false/>\n";
        return true;
    case Value::Type::Date:
        appendLeaf("date", Iso8601Date::format(value.asDate()->secondsSince1970), level);
        return true;
    case Value::Type::Data:
        appendData(*value.asData(), level);
        return true;
    case Value::Type::Array: {
        const Array& array = *value.arrayIfAny();
        indent(level);
        if (array.empty()) {
            output_ += "<array/>\n";
            return true;
        }
        output_ += "<array>\n";
        if (!appendItems(array.contents(), level + 1))
            return false;
        indent(level);
        output_ += "</array>\n";
        return true;
    }
    case Value::Type::Dictionary: {
        const Dictionary& dictionary = *value.dictionaryIfAny();
        indent(level);
        if (dictionary.empty()) {
            output_ += "<dict/>\n";
            return true;
        }
        output_ += "<dict>\n";
        for (const auto& [key, item] : dictionary.contents()) {
            if (!appendText("key", key, level + 1) || !appendValue(item, level + 1))
                return false;
        }
        indent(level);
        output_ += "</dict>\n";
        return true;
    }
    }
    return false;
}

bool XmlPropertyListWriter::appendItems(const Array::Storage& items, std::size_t level) {
    if (writesInPieces_ && items.size() >= sharedFromItems)
        return appendItemsInPieces(items, level);
    for (const Value& item : items) {
        if (!appendValue(item, level))
            return false;
    }
    return true;
}

// Each share of the items goes to a writer of its own; their texts follow the text so far
// as pieces, in order. The tree is only read meanwhile, as every walk of the writer does.
bool XmlPropertyListWriter::appendItemsInPieces(const Array::Storage& items, std::size_t level) {
    const std::size_t shares = std::min(mostShares, items.size() / itemsPerShare);
    std::vector<XmlPropertyListWriter> writers;
    writers.reserve(shares);
    for (std::size_t share = 0; share < shares; ++share)
        writers.push_back(XmlPropertyListWriter(expectedSize_ / shares, false));
    std::vector<char> written(shares, false);
    DispatchQueue::global().apply(shares, [&](std::size_t share) {
        const std::size_t first = items.size() * share / shares;
        const std::size_t end = items.size() * (share + 1) / shares;
        XmlPropertyListWriter& writer = writers[share];
        for (std::size_t index = first; index < end; ++index) {
            if (!writer.appendValue(items[index], level))
                return;
        }
        written[share] = true;
    });
    // The text so far goes as a piece of its exact size; output_ keeps its room for the rest.
    finishedPieces_.push_back(output_);
    output_.clear();
    for (std::size_t share = 0; share < shares; ++share) {
        if (!written[share]) {
            // The first text refused in order, as one writer going through would find.
            refusedText_ = std::move(writers[share].refusedText_);
            return false;
        }
        finishedPieces_.push_back(std::move(writers[share].output_));
    }
    return true;
}

} // namespace foundation
