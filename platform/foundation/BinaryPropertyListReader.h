#pragma once

// Reads a binary property list ("bplist00"). Every offset, length and reference is
// checked against the bytes; nesting past the cap, a reference cycle, or shared
// containers that would expand far past the file's size read as nothing.

#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class BinaryPropertyListReader {
public:
    static std::optional<Value> read(std::string_view bytes, std::size_t maxDepth);

private:
    BinaryPropertyListReader(std::string_view bytes, std::size_t maxDepth);

    bool readTrailer();
    // Where the referenced object (below the object count) starts; each call spends one
    // of the budget's references.
    bool offsetOf(std::uint64_t reference, std::uint64_t& offset);
    std::optional<Value> object(std::uint64_t reference, std::size_t depth);
    std::optional<Value> objectAt(std::uint64_t offset, std::uint64_t reference, std::size_t depth);
    std::optional<Value> leaf(std::uint8_t marker, std::uint64_t offset);
    // The string object at offset as UTF-8; nullopt for any other object.
    std::optional<std::string> text(std::uint64_t offset) const;
    // The bytes of a single-byte string object at offset that is all ASCII, as they lie in
    // the input; nullopt for any other object.
    std::optional<std::string_view> asciiText(std::uint64_t offset) const;
    std::optional<Value> container(std::uint8_t marker, std::uint64_t offset, std::uint64_t reference,
                                   std::size_t depth);
    std::optional<Value> array(std::uint64_t start, std::uint64_t count, std::size_t depth);
    std::optional<Value> dictionary(std::uint64_t start, std::uint64_t count, std::size_t depth);

    // A big-endian unsigned number of `width` bytes (1 to 8) at `offset`.
    std::optional<std::uint64_t> unsignedAt(std::uint64_t offset, std::uint64_t width) const;
    // A reference of a container whose reference block was checked with fits().
    bool referenceAt(std::uint64_t start, std::uint64_t index, std::uint64_t& reference) const;
    // An object's element or byte count and where its contents start.
    bool lengthAt(std::uint8_t marker, std::uint64_t& offset, std::uint64_t& length) const;
    // True when `count` items of `width` bytes from `start` lie inside the object area.
    bool fits(std::uint64_t start, std::uint64_t count, std::uint64_t width) const;

    std::string_view bytes_;
    std::size_t maxDepth_;
    std::uint64_t offsetSize_ = 0;
    std::uint64_t referenceSize_ = 0;
    std::uint64_t objectCount_ = 0;
    std::uint64_t topObject_ = 0;
    std::uint64_t offsetTableStart_ = 0;
    // References still allowed to be followed: bounds the expansion of shared containers.
    std::uint64_t referenceBudget_;
    // Containers on the path from the root, to refuse reference cycles.
    std::vector<bool> onPath_;
};

} // namespace foundation
