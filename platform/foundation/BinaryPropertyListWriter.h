#pragma once

// Writes a binary property list ("bplist00"): objects, offset table and trailer.
// Equal strings (keys above all) are stored once.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace foundation {

class BinaryPropertyListWriter {
public:
    static std::string write(const Value& value);

private:
    struct Object {
        // A value, or a dictionary key (a string of its own).
        std::variant<const Value*, std::string_view> source;
        // Where a container's references start in references_: an array's items, or a
        // dictionary's keys then values.
        std::size_t firstReference;
    };

    std::uint64_t flatten(const Value& value);
    // Room for the objects a container's elements may add, made once per container.
    void makeRoomFor(const Value& container);
    std::uint64_t flattenString(std::string_view text, std::variant<const Value*, std::string_view> source);
    static std::string_view textOf(const Object& stringObject);
    // Enough slots for count more strings; grown by doublings.
    void makeRoomForStrings(std::size_t count);
    std::string encode() const;
    // units: room for a string's UTF-16, reused from object to object.
    void encodeObject(std::string& output, const Object& object, std::size_t referenceSize,
                      std::u16string& units) const;

    std::vector<Object> objects_;
    std::vector<std::uint64_t> references_;
    // The bytes of the texts and data met while flattening, so that the output is made
    // room for once rather than grown a doubling at a time.
    std::size_t payloadBytes_ = 0;
    // A string written so far, by the hash of its text. Object indexes fit 32 bits: a tree
    // of four billion objects would not fit in memory.
    struct Slot {
        std::uint32_t hash = 0;
        // One more than the string's object index; 0 for a free slot.
        std::uint32_t object = 0;
    };
    // Open addressing with linear probes.
    std::vector<Slot> slots_;
    std::size_t stringCount_ = 0;
};

} // namespace foundation
