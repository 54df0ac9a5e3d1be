/*
 * Decodes a binary property list into a Value tree, starting from the trailer at the end of the
 * input. The trailer gives the field sizes, the root's index and the place of the offset table,
 * and must be read first because all later lookups depend on them. From the root, each reference
 * is turned into an offset through that table, then the object's marker byte selects a leaf or a
 * container, and containers recurse into their elements. Any malformed object reached this way
 * makes the whole read return nullopt. The reference budget and the marks of open containers are
 * shared by the whole recursion.
 */
#include "platform/foundation/BinaryPropertyListReader.h"

#include "platform/foundation/Utf8.h"

#include <bit>
#include <string>

namespace foundation {

namespace {

constexpr std::string_view magic = "bplist00";
constexpr std::uint64_t trailerSize = 32;
// Seconds from 1970-01-01 to 2001-01-01, the binary form's date origin.
constexpr double referenceDateOffset = 978307200.0;

double doubleFromBits(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}
// Only the low 32 bits are used; widening the float to double is exact.
double floatFromBits(std::uint64_t bits) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

// Single-byte strings are ASCII; other bytes are read as Latin-1.
std::string utf8FromLatin1(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (char character : bytes)
        Utf8::append(text, static_cast<unsigned char>(character));
    return text;
}

// A lone surrogate becomes U+FFFD.
std::string utf8FromUtf16BigEndian(std::string_view bytes) {
    // Assembles the unit from unsigned bytes, since a plain char may be negative and would spread
    // its sign into the high bits.
    auto unitAt = [bytes](std::size_t index) -> char32_t {
        return static_cast<unsigned char>(bytes[index]) << 8 | static_cast<unsigned char>(bytes[index + 1]);
    };
    // A unit takes at most three bytes of UTF-8, a pair of units four. Short text (most
    // names) is decoded on the stack, so a result that fits inside a string allocates nothing.
    std::size_t most = bytes.size() / 2 * 3;
    char shortText[48];
    std::string longText;
    // Up to 16 units (16 * 3 = 48 bytes) fit in the stack buffer.
    bool isLong = most > sizeof shortText;
    if (isLong)
        longText.resize(most);
    char* text = isLong ? longText.data() : shortText;
    std::size_t length = 0;
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2) {
        char32_t unit = unitAt(index);
        // A pair is joined only if the second unit lies wholly inside the input. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && index + 3 < bytes.size()) {
            char32_t low = unitAt(index + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                // Steps over the low surrogate, which the loop would otherwise read again as a
                // lone one.
                index += 2;
            }
        }
        length += Utf8::write(unit, text + length);
    }
    if (!isLong)
        return std::string(shortText, length);
    longText.resize(length);
    return longText;
}

// A big-endian unsigned number of width bytes (1 to 8) at bytes, which the caller has
// checked lie inside the input.
std::uint64_t bigEndianAt(const char* bytes, std::uint64_t width) {
    std::uint64_t number = 0;
    for (std::uint64_t index = 0; index < width; ++index)
        number = (number << 8) | static_cast<unsigned char>(bytes[index]);
    return number;
}

} // namespace

std::optional<Value> BinaryPropertyListReader::read(std::string_view bytes, std::size_t maxDepth) {
    BinaryPropertyListReader reader(bytes, maxDepth);
    // Sets the sizes, the table start and onPath_, without which no object can be looked up.
    if (!reader.readTrailer())
        return std::nullopt;
    return reader.object(reader.topObject_, 0);
}

// The budget grows with the input: 100 bytes allow 1124 references. A cycle check alone would not
// do, as a chain of arrays that each name the next one twice doubles the work at every level.
BinaryPropertyListReader::BinaryPropertyListReader(std::string_view bytes, std::size_t maxDepth)
    : bytes_(bytes), maxDepth_(maxDepth), referenceBudget_(static_cast<std::uint64_t>(bytes.size()) + 1024) {}

bool BinaryPropertyListReader::readTrailer() {
    // The smallest input let through is 8 + 32 = 40 bytes, which also keeps the subtraction below
    // from wrapping.
    if (bytes_.size() < magic.size() + trailerSize || !bytes_.starts_with(magic))
        return false;
    std::uint64_t trailer = bytes_.size() - trailerSize;
    offsetSize_ = static_cast<unsigned char>(bytes_[trailer + 6]);
    referenceSize_ = static_cast<unsigned char>(bytes_[trailer + 7]);
    if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8)
        return false;
    // The three numbers end exactly at the end of the input, so these reads always have a value.
    objectCount_ = *unsignedAt(trailer + 8, 8);
    topObject_ = *unsignedAt(trailer + 16, 8);
    offsetTableStart_ = *unsignedAt(trailer + 24, 8);
    // The table must lie between the magic and the trailer. Dividing the room by the entry size
    // avoids a product that could overflow, and it caps the object count by the input's size
    // before onPath_ is allocated from it.
    if (objectCount_ == 0 || topObject_ >= objectCount_ || offsetTableStart_ < magic.size() ||
        offsetTableStart_ > trailer || (trailer - offsetTableStart_) / offsetSize_ < objectCount_)
        return false;
    onPath_.assign(objectCount_, false);
    return true;
}

std::optional<std::uint64_t> BinaryPropertyListReader::unsignedAt(std::uint64_t offset,
                                                                  std::uint64_t width) const {
    // Compares by subtraction because offset + width could wrap around for a huge offset.
    if (offset > bytes_.size() || bytes_.size() - offset < width)
        return std::nullopt;
    return bigEndianAt(bytes_.data() + offset, width);
}

bool BinaryPropertyListReader::referenceAt(std::uint64_t start, std::uint64_t index,
                                           std::uint64_t& reference) const {
    // The container's references were checked to lie inside the object area.
    reference = bigEndianAt(bytes_.data() + start + index * referenceSize_, referenceSize_);
    return reference < objectCount_;
}

bool BinaryPropertyListReader::fits(std::uint64_t start, std::uint64_t count, std::uint64_t width) const {
    // The first test keeps the subtraction from wrapping, and the division keeps a huge count from
    // overflowing. With the table at 100, start 90 and width 2, at most 5 items fit. The width
    // must not be zero.
    return start <= offsetTableStart_ && count <= (offsetTableStart_ - start) / width;
}

bool BinaryPropertyListReader::lengthAt(std::uint8_t marker, std::uint64_t& offset,
                                        std::uint64_t& length) const {
    // The low four bits hold counts 0 to 14; 15 announces a separate integer. The bytes 5F 10 14
    // mean a string of length 20, with offset moved on by 3.
    length = marker & 0x0F;
    ++offset;
    if (length != 0x0F)
        return true;
    // A longer count follows as an integer object.
    if (offset >= offsetTableStart_)
        return false;
    auto intMarker = static_cast<unsigned char>(bytes_[offset]);
    // The count must be an integer object of 1, 2, 4 or 8 bytes.
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
        return false;
    std::uint64_t width = 1u << (intMarker & 0x0F);
    // This checks only against the end of the input, so callers must still pass the new offset and
    // length to fits() before touching the contents.
    std::optional<std::uint64_t> count = unsignedAt(offset + 1, width);
    if (!count)
        return false;
    length = *count;
    offset += 1 + width;
    return true;
}

bool BinaryPropertyListReader::offsetOf(std::uint64_t reference, std::uint64_t& offset) {
    // The root costs one reference, an array item one and a dictionary entry two, for its key and
    // its value.
    if (referenceBudget_ == 0)
        return false;
    --referenceBudget_;
    // The trailer was checked to leave room for every object's offset.
    offset = bigEndianAt(bytes_.data() + offsetTableStart_ + reference * offsetSize_, offsetSize_);
    // Callers read the marker byte at this offset without another check.
    return offset >= magic.size() && offset < offsetTableStart_;
}

std::optional<Value> BinaryPropertyListReader::object(std::uint64_t reference, std::size_t depth) {
    std::uint64_t offset;
    if (!offsetOf(reference, offset))
        return std::nullopt;
    return objectAt(offset, reference, depth);
}

// Kept apart from object() so that a dictionary, which has already looked up its value's offset,
// does not spend the budget twice.
std::optional<Value> BinaryPropertyListReader::objectAt(std::uint64_t offset, std::uint64_t reference,
                                                        std::size_t depth) {
    auto marker = static_cast<std::uint8_t>(bytes_[offset]);
    std::uint8_t kind = marker >> 4;
    // Sets (0xC) are read as arrays. Only containers add to the depth, so with a cap of 0 a lone
    // leaf still reads but any container fails.
    if (kind == 0xA || kind == 0xC || kind == 0xD)
        return container(marker, offset, reference, depth + 1);
    return leaf(marker, offset);
}

std::optional<Value> BinaryPropertyListReader::leaf(std::uint8_t marker, std::uint64_t offset) {
    std::uint8_t info = marker & 0x0F;
    switch (marker >> 4) {
    case 0x0:
        // The marker byte 0x08 is false and 0x09 is true; the other markers of this kind, null
        // among them, fail.
        if (info == 0x8 || info == 0x9)
            return Value(info == 0x9);
        return std::nullopt;
    case 0x1: {
        if (info > 4)
            return std::nullopt;
        // Sixteen-byte integers keep their low eight bytes.
        std::uint64_t width = 1u << info;
        // Shorter integers are zero-extended, so a single byte FF is 255, while eight bytes of FF
        // become -1 in the cast below.
        std::optional<std::uint64_t> number =
            unsignedAt(offset + 1 + (info == 4 ? 8 : 0), width == 16 ? 8 : width);
        // The full width, all 16 bytes for the longest form, must end before the offset table.
        if (!number || !fits(offset + 1, width, 1))
            return std::nullopt;
        return Value(static_cast<std::int64_t>(*number));
    }
    case 0x2:
    case 0x3: {
        bool isDate = (marker >> 4) == 0x3;
        // Reals take 4 or 8 bytes, dates only 8.
        if ((info != 2 && info != 3) || (isDate && info != 3))
            return std::nullopt;
        std::uint64_t width = 1u << info;
        std::optional<std::uint64_t> bits = unsignedAt(offset + 1, width);
        if (!bits || !fits(offset + 1, width, 1))
            return std::nullopt;
        double number = info == 3 ? doubleFromBits(*bits) : floatFromBits(*bits);
        if (isDate)
            return Value(Date{number + referenceDateOffset});
        return Value(number);
    }
    case 0x4: {
        std::uint64_t length;
        std::uint64_t start = offset;
        // lengthAt moves start past the marker and any count, so it then points at the contents.
        if (!lengthAt(marker, start, length) || !fits(start, length, 1))
            return std::nullopt;
        // Copied as one block: the bytes of user info can be many.
        const auto* first = reinterpret_cast<const std::uint8_t*>(bytes_.data() + start);
        return Value(Data{std::vector<std::uint8_t>(first, first + length)});
    }
    case 0x5:
    case 0x6: {
        // ASCII bytes are already valid UTF-8 and go straight into the Value; text() handles what
        // is left.
        if (std::optional<std::string_view> ascii = asciiText(offset))
            return Value(*ascii);
        std::optional<std::string> string = text(offset);
        if (!string)
            return std::nullopt;
        return Value(std::move(*string));
    }
    case 0x8: {
        // A keyed archiver's UID, in the form the XML writer of the system gives it.
        std::uint64_t width = info + 1u;
        // The low four bits hold the width less one: 0x80 has one byte, 0x87 eight. Wider ones
        // fail.
        std::optional<std::uint64_t> number = width <= 8 ? unsignedAt(offset + 1, width) : std::nullopt;
        if (!number || !fits(offset + 1, width, 1))
            return std::nullopt;
        return Value(Dictionary{{"CF$UID", static_cast<std::int64_t>(*number)}});
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string_view> BinaryPropertyListReader::asciiText(std::uint64_t offset) const {
    auto marker = static_cast<std::uint8_t>(bytes_[offset]);
    std::uint64_t length;
    std::uint64_t start = offset;
    // An empty result only means this shortcut does not apply; the object may still be a valid
    // string of another form.
    if ((marker >> 4) != 0x5 || !lengthAt(marker, start, length) || !fits(start, length, 1))
        return std::nullopt;
    std::string_view contents = bytes_.substr(start, length);
    return Utf8::isAscii(contents) ? std::optional(contents) : std::nullopt;
}

std::optional<std::string> BinaryPropertyListReader::text(std::uint64_t offset) const {
    if (std::optional<std::string_view> ascii = asciiText(offset))
        return std::string(*ascii);
    auto marker = static_cast<std::uint8_t>(bytes_[offset]);
    std::uint8_t kind = marker >> 4;
    if (kind != 0x5 && kind != 0x6)
        return std::nullopt;
    std::uint64_t length;
    std::uint64_t start = offset;
    // The count of a UTF-16 string is in units, not bytes: a length of 3 covers 6 bytes.
    std::uint64_t unitSize = kind == 0x6 ? 2 : 1;
    if (!lengthAt(marker, start, length) || !fits(start, length, unitSize))
        return std::nullopt;
    std::string_view contents = bytes_.substr(start, length * unitSize);
    return unitSize == 1 ? utf8FromLatin1(contents) : utf8FromUtf16BigEndian(contents);
}

std::optional<Value> BinaryPropertyListReader::container(std::uint8_t marker, std::uint64_t offset,
                                                         std::uint64_t reference, std::size_t depth) {
    // Only a container still open above this one is refused; the same container may appear again
    // in a sibling branch.
    if (depth > maxDepth_ || onPath_[reference])
        return std::nullopt;
    std::uint64_t count;
    std::uint64_t start = offset;
    bool isDictionary = (marker >> 4) == 0xD;
    // A dictionary's count is in pairs, so each takes two references. Passing here is what lets
    // referenceAt read without bounds checks.
    if (!lengthAt(marker, start, count) || !fits(start, count, referenceSize_ * (isDictionary ? 2 : 1)))
        return std::nullopt;
    // Set before the elements are read, so that one leading back here is refused, and cleared
    // afterwards so that later siblings can share this container.
    onPath_[reference] = true;
    std::optional<Value> result = isDictionary ? dictionary(start, count, depth) : array(start, count, depth);
    onPath_[reference] = false;
    return result;
}

std::optional<Value> BinaryPropertyListReader::array(std::uint64_t start, std::uint64_t count,
                                                     std::size_t depth) {
    Array::Storage items;
    // fits() has bounded the count by the input's size, so a forged count cannot ask for an
    // enormous block.
    items.reserve(count);
    for (std::uint64_t index = 0; index < count; ++index) {
        std::uint64_t reference;
        // object() is called only for a reference below the object count, as its table lookup does
        // not check that itself.
        std::optional<Value> item =
            referenceAt(start, index, reference) ? object(reference, depth) : std::nullopt;
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
    }
    return Array(std::move(items));
}

std::optional<Value> BinaryPropertyListReader::dictionary(std::uint64_t start, std::uint64_t count,
                                                          std::size_t depth) {
    Dictionary::Storage entries;
    entries.reserve(count);
    for (std::uint64_t index = 0; index < count; ++index) {
        std::uint64_t keyReference, valueReference, keyOffset, valueOffset;
        // All keys come first, then all values: with 3 entries, the key at position 1 pairs with
        // the value at position 4.
        if (!referenceAt(start, index, keyReference) || !referenceAt(start, count + index, valueReference) ||
            !offsetOf(keyReference, keyOffset))
            return std::nullopt;
        // Keys must be strings; any other object as a key fails the whole dictionary.
        std::optional<std::string> key = text(keyOffset);
        if (!key || !offsetOf(valueReference, valueOffset))
            return std::nullopt;
        // Plain text, by far the most common value, is made where the entry lies.
        if (std::optional<std::string_view> ascii = asciiText(valueOffset)) {
            entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(*key)),
                                 std::forward_as_tuple(*ascii));
            continue;
        }
        // Takes the offset already found, and passes the reference along so that a container value
        // can be marked as open.
        std::optional<Value> item = objectAt(valueOffset, valueReference, depth);
        if (!item)
            return std::nullopt;
        entries.emplace_back(std::move(*key), std::move(*item));
    }
    return Dictionary::fromEntries(std::move(entries));
}

} // namespace foundation
