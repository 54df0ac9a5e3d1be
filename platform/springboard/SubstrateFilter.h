#pragma once

// The filter plist beside an injectable module: {Filter = {Bundles = (...);
// Executables = (...);};}. It names the processes the module is loaded into, by main
// bundle identifier or by executable name. Other keys (CoreFoundationVersion, Classes)
// are not checked here.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace springboard {

class SubstrateFilter {
public:
    // An error when "Filter" is not a dictionary, or when "Bundles" or "Executables" is
    // there but not an array. Entries that are not text are ignored.
    static foundation::Result<SubstrateFilter> create(const foundation::Dictionary& plist);
    // The same for a filter file, by device path; an error also when it is unreadable.
    static foundation::Result<SubstrateFilter> read(std::string_view devicePath);

    bool matches(std::string_view bundleIdentifier, std::string_view executableName) const;

private:
    SubstrateFilter(std::vector<std::string> bundles, std::vector<std::string> executables);

    std::vector<std::string> bundles_;
    std::vector<std::string> executables_;
};

} // namespace springboard
