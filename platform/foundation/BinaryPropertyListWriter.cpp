#include "platform/foundation/BinaryPropertyListWriter.h"

#include "platform/foundation/Utf8.h"

#include <algorithm>
#include <bit>
#include <span>

namespace foundation {

namespace {

// Seconds from 1970-01-01 to 2001-01-01, the binary form's date origin.
constexpr double referenceDateOffset = 978307200.0;

std::size_t bytesFor(std::uint64_t number) {
    std::size_t width = 1;
    while (width < 8 && (number >> (8 * width)) != 0)
        ++width;
    return width;
}

void writeBigEndian(char* bytes, std::uint64_t number, std::size_t width) {
    for (std::size_t index = width; index-- > 0; number >>= 8)
        bytes[index] = static_cast<char>(number);
}

void appendBigEndian(std::string& output, std::uint64_t number, std::size_t width) {
    char bytes[8];
    writeBigEndian(bytes, number, width);
    output.append(bytes, width);
}

// Numbers of one width, written as one block: a large container's references, the
// offset table.
void appendBigEndians(std::string& output, std::span<const std::uint64_t> numbers, std::size_t width) {
    std::size_t start = output.size();
    output.resize(start + numbers.size() * width);
    char* cursor = output.data() + start;
    for (std::uint64_t number : numbers) {
        writeBigEndian(cursor, number, width);
        cursor += width;
    }
}

// Non-negative integers take 1, 2, 4 or 8 bytes; negative ones always 8.
void appendInteger(std::string& output, std::int64_t number) {
    auto bits = static_cast<std::uint64_t>(number);
    std::size_t power = number < 0            ? 3
                        : bytesFor(bits) <= 1 ? 0
                        : bytesFor(bits) <= 2 ? 1
                        : bytesFor(bits) <= 4 ? 2
                                              : 3;
    output.push_back(static_cast<char>(0x10 | power));
    appendBigEndian(output, bits, std::size_t{1} << power);
}

// An object's marker with its count, which moves into an integer object past 14.
void appendMarker(std::string& output, std::uint8_t kind, std::uint64_t count) {
    if (count < 15) {
        output.push_back(static_cast<char>(kind << 4 | count));
        return;
    }
    output.push_back(static_cast<char>(kind << 4 | 0x0F));
    appendInteger(output, static_cast<std::int64_t>(count));
}

// Text outside ASCII goes as big-endian UTF-16: decoded once into units (a buffer
// reused from string to string), then written after their count.
void appendString(std::string& output, std::string_view text, std::u16string& units) {
    if (Utf8::isAscii(text)) {
        appendMarker(output, 0x5, text.size());
        output.append(text);
        return;
    }
    // No more units than bytes: a code point past U+FFFF takes four bytes, two units.
    if (units.size() < text.size())
        units.resize(text.size());
    std::size_t unitCount = 0;
    for (std::size_t index = 0; index < text.size();) {
        char32_t codePoint = Utf8::next(text, index);
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            units[unitCount++] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
            units[unitCount++] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            units[unitCount++] = static_cast<char16_t>(codePoint);
        }
    }
    appendMarker(output, 0x6, unitCount);
    std::size_t start = output.size();
    output.resize(start + 2 * unitCount);
    char* cursor = output.data() + start;
    for (std::size_t unit = 0; unit < unitCount; ++unit) {
        writeBigEndian(cursor, units[unit], 2);
        cursor += 2;
    }
}

void appendDouble(std::string& output, std::uint8_t marker, double number) {
    output.push_back(static_cast<char>(marker));
    appendBigEndian(output, std::bit_cast<std::uint64_t>(number), 8);
}

} // namespace

std::string BinaryPropertyListWriter::write(const Value& value) {
    BinaryPropertyListWriter writer;
    writer.flatten(value);
    return writer.encode();
}

std::string_view BinaryPropertyListWriter::textOf(const Object& object) {
    if (const auto* key = std::get_if<std::string_view>(&object.source))
        return *key;
    return *std::get<const Value*>(object.source)->asString();
}

void BinaryPropertyListWriter::makeRoomForStrings(std::size_t count) {
    std::size_t size = std::max<std::size_t>(slots_.size(), 64);
    // At most half the slots are taken, so a probe ends soon.
    while (size < 2 * (stringCount_ + count))
        size *= 2;
    if (size == slots_.size())
        return;
    std::vector<Slot> held = std::move(slots_);
    slots_.assign(size, Slot{});
    std::size_t mask = size - 1;
    for (const Slot& taken : held) {
        if (taken.object == 0)
            continue;
        std::size_t slot = taken.hash & mask;
        while (slots_[slot].object != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = taken;
    }
}

std::uint64_t BinaryPropertyListWriter::flattenString(std::string_view text,
                                                      std::variant<const Value*, std::string_view> source) {
    makeRoomForStrings(1);
    auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
    std::size_t mask = slots_.size() - 1;
    std::size_t slot = hash & mask;
    // The hash kept in each slot spares looking at the strings of most other slots.
    for (; slots_[slot].object != 0; slot = (slot + 1) & mask) {
        if (slots_[slot].hash == hash && textOf(objects_[slots_[slot].object - 1]) == text)
            return slots_[slot].object - 1;
    }
    objects_.push_back({source, 0});
    slots_[slot] = {hash, static_cast<std::uint32_t>(objects_.size())};
    ++stringCount_;
    // Text outside ASCII takes two bytes per unit, never more than twice its UTF-8.
    payloadBytes_ += 2 * text.size();
    return objects_.size() - 1;
}

void BinaryPropertyListWriter::makeRoomFor(const Value& container) {
    std::size_t elements = 0;
    if (const Array* array = container.arrayIfAny())
        elements = array->size();
    else if (const Dictionary* dictionary = container.dictionaryIfAny())
        elements = 2 * dictionary->size();
    // Still by doublings, so that many small containers cost no more than growing would.
    std::size_t needed = objects_.size() + elements;
    if (needed > objects_.capacity())
        objects_.reserve(std::max(needed, 2 * objects_.capacity()));
    makeRoomForStrings(elements);
}

std::uint64_t BinaryPropertyListWriter::flatten(const Value& value) {
    if (const std::string* text = value.asString())
        return flattenString(*text, &value);
    std::uint64_t index = objects_.size();
    // A container's block of references is laid out before its elements add theirs.
    std::size_t first = references_.size();
    objects_.push_back({&value, first});
    makeRoomFor(value);
    if (const Data* data = value.asData())
        payloadBytes_ += data->bytes.size();
    if (const Array* array = value.arrayIfAny()) {
        references_.resize(first + array->size());
        for (std::size_t position = 0; const Value& item : array->contents())
            references_[first + position++] = flatten(item);
    } else if (const Dictionary* dictionary = value.dictionaryIfAny()) {
        references_.resize(first + 2 * dictionary->size());
        std::size_t position = first;
        for (const auto& [key, item] : dictionary->contents()) {
            references_[position] = flattenString(key, std::string_view(key));
            references_[dictionary->size() + position] = flatten(item);
            ++position;
        }
    }
    return index;
}

void BinaryPropertyListWriter::encodeObject(std::string& output, const Object& object,
                                            std::size_t referenceSize, std::u16string& units) const {
    if (const auto* key = std::get_if<std::string_view>(&object.source)) {
        appendString(output, *key, units);
        return;
    }
    const Value& value = *std::get<const Value*>(object.source);
    switch (value.type()) {
    case Value::Type::String:
        appendString(output, *value.asString(), units);
        return;
    case Value::Type::Integer:
        appendInteger(output, *value.asInteger());
        return;
    case Value::Type::Real:
        appendDouble(output, 0x23, *value.asReal());
        return;
    case Value::Type::Boolean:
        output.push_back(*value.asBoolean() ? '\x09' : '\x08');
        return;
    case Value::Type::Date:
        appendDouble(output, 0x33, value.asDate()->secondsSince1970 - referenceDateOffset);
        return;
    case Value::Type::Data: {
        const auto& bytes = value.asData()->bytes;
        appendMarker(output, 0x4, bytes.size());
        output.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return;
    }
    case Value::Type::Array:
    case Value::Type::Dictionary: {
        bool isArray = value.type() == Value::Type::Array;
        std::size_t count = isArray ? value.arrayIfAny()->size() : value.dictionaryIfAny()->size();
        appendMarker(output, isArray ? 0xA : 0xD, count);
        appendBigEndians(output,
                         std::span(references_).subspan(object.firstReference, isArray ? count : 2 * count),
                         referenceSize);
        return;
    }
    }
}

std::string BinaryPropertyListWriter::encode() const {
    std::size_t referenceSize = bytesFor(objects_.size() - 1);
    std::string output = "bplist00";
    // Each object's marker and count, and its references or number, fit in 2 + 8 + 16
    // bytes beside its payload; the offset table and trailer in 8 per object and 32.
    output.reserve(payloadBytes_ + objects_.size() * 34 + 64);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    std::u16string units;
    for (const Object& object : objects_) {
        offsets.push_back(output.size());
        encodeObject(output, object, referenceSize, units);
    }
    std::uint64_t offsetTableStart = output.size();
    std::size_t offsetSize = bytesFor(offsets.back());
    appendBigEndians(output, offsets, offsetSize);
    // Trailer: five unused bytes, the sort version, both sizes, then the object count,
    // the root object and where the offset table starts.
    output.append(6, '\0');
    output.push_back(static_cast<char>(offsetSize));
    output.push_back(static_cast<char>(referenceSize));
    appendBigEndian(output, objects_.size(), 8);
    appendBigEndian(output, 0, 8);
    appendBigEndian(output, offsetTableStart, 8);
    return output;
}

} // namespace foundation
