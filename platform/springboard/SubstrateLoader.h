#pragma once

// The substrate loader: at a host's start, loads the injectable modules of
// "/Library/MobileSubstrate/DynamicLibraries" whose filter plist ("<name>.plist")
// names the host, from the sibling "<name>.dylib". A module without a filter, or whose
// filter names other processes, is not loaded; a filter that cannot be read is skipped;
// a module that the device's record of trusted code does not allow is refused.

#include "platform/foundation/Result.h"
#include "platform/foundation/TrustedCode.h"

#include <string>
#include <string_view>
#include <vector>

namespace springboard {

class SubstrateLoader {
public:
    static constexpr std::string_view modulesFolder = "/Library/MobileSubstrate/DynamicLibraries";

    // Device paths of the modules whose filter names the process, in file-name order.
    // Each result is a module path, or the error of a filter that was skipped.
    static std::vector<foundation::Result<std::string>> modulesFor(std::string_view bundleIdentifier,
                                                                   std::string_view executableName);

    // Loads those modules that trusted allows, running their load-time initialisers; they
    // stay loaded for the process's life. Each result is a loaded module's device path,
    // or why a filter or a module was skipped.
    static std::vector<foundation::Result<std::string>> loadModules(std::string_view bundleIdentifier,
                                                                    std::string_view executableName,
                                                                    const foundation::TrustedCode& trusted);
};

} // namespace springboard
