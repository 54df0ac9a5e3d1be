/*
 * Chooses the reader or writer for each property-list form and applies the size limit before a
 * reader runs. parse() and parseFrozen() share parseInItsForm(), which looks at the first bytes;
 * the methods named for one form skip that look and go to their reader directly.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/BinaryPropertyListReader.h"
#include "platform/foundation/BinaryPropertyListWriter.h"
#include "platform/foundation/OpenStepParser.h"
#include "platform/foundation/XmlPropertyListReader.h"
#include "platform/foundation/XmlPropertyListWriter.h"

namespace foundation {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The first character after an optional byte-order mark and white space.
char firstSignificant(std::string_view bytes) {
    if (bytes.starts_with(byteOrderMark))
        bytes.remove_prefix(byteOrderMark.size());
    std::size_t start = bytes.find_first_not_of(" \t\r\n");
    // A null character stands for blank input, which the caller turns into no value.
    return start == std::string_view::npos ? '\0' : bytes[start];
}

} // namespace

std::optional<Value> PropertyList::parse(std::string_view bytes) {
    return parseInItsForm(bytes, false);
}

std::optional<Value> PropertyList::parseFrozen(std::string_view bytes) {
    std::optional<Value> value = parseInItsForm(bytes, true);
    // At no cost for XML, which comes frozen.
    if (value)
        value->freeze();
    return value;
}

std::optional<Value> PropertyList::parseInItsForm(std::string_view bytes, bool xmlFrozen) {
    // Tested first and on the raw bytes: the leading b would otherwise pass for OpenStep text.
    if (bytes.starts_with("bplist00"))
        return parseBinary(bytes);
    switch (firstSignificant(bytes)) {
    case '\0':
        return std::nullopt; // Empty: no property list at all.
    case '<':
        return bytes.size() > maxBytes ? std::nullopt
                                       : XmlPropertyListReader::read(bytes, maxDepth, xmlFrozen);
    default:
        return parseOpenStep(bytes);
    }
}

std::optional<Value> PropertyList::parseXML(std::string_view bytes) {
    // Exactly maxBytes, 67108864 bytes, is still read; the test comes before the reader, so larger
    // input costs no parsing.
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return XmlPropertyListReader::read(bytes, maxDepth);
}

std::optional<Value> PropertyList::parseBinary(std::string_view bytes) {
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return BinaryPropertyListReader::read(bytes, maxDepth);
}

// Called directly, blank text gives an empty dictionary; through parse() it gives nothing, as it
// never gets here.
std::optional<Value> PropertyList::parseOpenStep(std::string_view text) {
    if (text.size() > maxBytes)
        return std::nullopt;
    return OpenStepParser(text, maxDepth).parse();
}

Result<std::string> PropertyList::serializeXML(const Value& value, std::size_t expectedSize) {
    return XmlPropertyListWriter::write(value, expectedSize);
}

Result<std::vector<std::string>> PropertyList::serializeXMLInPieces(const Value& value,
                                                                    std::size_t expectedSize) {
    return XmlPropertyListWriter::writeInPieces(value, expectedSize);
}

// Asks the class that also writes the XML, so a caller can test a string before it builds a tree
// around it.
bool PropertyList::canStoreAsXML(std::string_view text) {
    return XmlPropertyListWriter::canCarry(text);
}

// Returns plain bytes: unlike the XML form, it has no error result for a caller to check.
std::string PropertyList::serializeBinary(const Value& value) {
    return BinaryPropertyListWriter::write(value);
}

} // namespace foundation
