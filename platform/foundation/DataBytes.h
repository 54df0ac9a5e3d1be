#pragma once

// The bytes of a data value. Copies share one buffer until one of them is changed, so a
// copy of a large data value (user info recorded as it is posted) costs nothing.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace foundation {

class DataBytes {
public:
    DataBytes() = default;
    DataBytes(std::vector<std::uint8_t> bytes);
    DataBytes(std::initializer_list<std::uint8_t> bytes) : DataBytes(std::vector<std::uint8_t>(bytes)) {}
    template <std::input_iterator Iterator>
    DataBytes(Iterator first, Iterator last) : DataBytes(std::vector<std::uint8_t>(first, last)) {}

    std::size_t size() const { return contents().size(); }
    bool empty() const { return contents().empty(); }
    const std::uint8_t* data() const { return contents().data(); }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    std::uint8_t operator[](std::size_t index) const { return contents()[index]; }
    operator const std::vector<std::uint8_t>&() const { return contents(); }

    void push_back(std::uint8_t byte);

    bool operator==(const DataBytes& other) const;

private:
    const std::vector<std::uint8_t>& contents() const;

    // Null while empty; never changed while another copy shares it.
    std::shared_ptr<std::vector<std::uint8_t>> buffer_;
};

} // namespace foundation
