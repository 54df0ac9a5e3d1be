#pragma once

// One preference file of the bundle as the crash test drives it: each generation of
// its contents is written through the bundle's own saving code, and a file read back
// tells which generation it holds, if it holds a whole one.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace proof {

class ProofFile {
public:
    enum class Kind {
        Domain,
        FilterRules,
        Replacements,
        Keywords,
        ImportMerge,
        AppendMerge,
        BinaryFilterRules
    };

    static const std::vector<Kind>& allKinds();
    static std::optional<Kind> kindNamed(std::string_view name);

    explicit ProofFile(Kind kind) : kind_(kind) {}

    std::string name() const;
    // How many generations the crash test saves.
    std::int64_t generations() const;
    // How the saved file begins: the XML declaration, or the binary form's signature
    // for contents XML cannot carry.
    std::string_view signature() const;
    std::string devicePath() const;

    // Writes generation `generation` as the bundle writes this file.
    void save(std::int64_t generation) const;
    // The generation the contents hold; none unless they are exactly one generation's.
    std::optional<std::int64_t> generationIn(const foundation::Dictionary& contents) const;

private:
    foundation::Dictionary expectedContents(std::int64_t generation) const;

    Kind kind_;
};

} // namespace proof
