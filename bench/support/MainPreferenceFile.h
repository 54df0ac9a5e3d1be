#pragma once

// A generated main preference file at the size heavy users reach: general keys and
// "Enabled" with 10,000 rules of five items each for the generated apps (GeneratedDevice),
// keywords in Latin and Han script.

#include "platform/foundation/Value.h"

#include <cstddef>

namespace bench {

class MainPreferenceFile {
public:
    static constexpr std::size_t ruleCount = 10000;
    static constexpr std::size_t itemsPerRule = 5;

    static foundation::Dictionary generate(std::size_t rules = ruleCount);
};

} // namespace bench
