/*
 * Feeds arbitrary bytes to the OpenStep property list parser and hands the outcome to the
 * round-trip check.
 */
#include "fuzz/RoundTrip.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzing::checkRoundTrip(foundation::PropertyList::parseOpenStep(bytes));
    return 0;
}
