/*
 * Keeps bytes in a buffer that copies share, with null standing for no bytes at all.
 */
#include "platform/foundation/DataBytes.h"

#include <utility>

namespace foundation {

DataBytes::DataBytes(std::vector<std::uint8_t> bytes) {
    if (!bytes.empty())
        buffer_ = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
}

const std::vector<std::uint8_t>& DataBytes::contents() const {
    static const std::vector<std::uint8_t> none;
    return buffer_ ? *buffer_ : none;
}

void DataBytes::push_back(std::uint8_t byte) {
    if (!buffer_)
        buffer_ = std::make_shared<std::vector<std::uint8_t>>();
    else if (buffer_.use_count() > 1)
        buffer_ = std::make_shared<std::vector<std::uint8_t>>(*buffer_);
    buffer_->push_back(byte);
}

bool DataBytes::operator==(const DataBytes& other) const {
    return buffer_ == other.buffer_ || contents() == other.contents();
}

} // namespace foundation
