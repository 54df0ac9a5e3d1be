// A string table of any content: parsing never crashes, and every entry it keeps is
// valid UTF-8 on both sides, as the screens show it.

#include "fuzz/FuzzDevice.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto entries = foundation::StringTable::parse(fuzzing::bytesOf(data, size));
    if (!entries)
        return 0;
    for (const auto& [key, text] : *entries) {
        if (!foundation::Utf8::isValid(key) || !foundation::Utf8::isValid(text))
            std::abort();
    }
    return 0;
}
