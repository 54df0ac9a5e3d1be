#pragma once

// Writes a value in Apple's XML property-list layout: declaration, doctype, one tab
// per nesting level, sorted keys, shortest exact reals, UTC dates, base64 data.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class XmlPropertyListWriter {
public:
    // Refuses (Error::Kind::Invalid) a string or key XML cannot carry.
    // Room for expectedSize bytes is made at once.
    static Result<std::string> write(const Value& value, std::size_t expectedSize = 0);
    // The same text in pieces, to be used one after the other: the items of a long array
    // are written on several threads at once, each share into a piece of its own.
    static Result<std::vector<std::string>> writeInPieces(const Value& value, std::size_t expectedSize = 0);
    // False for text holding a character XML 1.0 forbids (a control character other
    // than tab, line feed and carriage return, U+FFFE, U+FFFF, a surrogate) or that is
    // no well-formed UTF-8.
    static bool canCarry(std::string_view text);

private:
    XmlPropertyListWriter(std::size_t expectedSize, bool writesInPieces);

    bool appendDocument(const Value& value);
    bool appendValue(const Value& value, std::size_t level);
    bool appendText(std::string_view tag, std::string_view text, std::size_t level);
    void openElement(std::string_view tag, std::size_t level);
    void closeElement(std::string_view tag);
    void appendLeaf(std::string_view tag, std::string_view text, std::size_t level);
    void appendData(const Data& data, std::size_t level);
    bool appendItems(const Array::Storage& items, std::size_t level);
    bool appendItemsInPieces(const Array::Storage& items, std::size_t level);
    void indent(std::size_t level);

    std::size_t expectedSize_ = 0;
    bool writesInPieces_ = false;
    // The text before output_, when it is written in pieces.
    std::vector<std::string> finishedPieces_;
    std::string output_;
    std::string refusedText_;
};

} // namespace foundation
