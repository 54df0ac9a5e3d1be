/*
 * Pairs each filter plist with the module of the same stem and opens those meant for the process.
 * modulesFor reads filters and builds paths without checking that the module exists; load then
 * resolves the path, asks trusted and calls dlopen. A failure becomes an entry in the results, and
 * the next module still gets its turn.
 */
#include "platform/springboard/SubstrateLoader.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/springboard/DeviceFolder.h"
#include "platform/springboard/SubstrateFilter.h"

#include <dlfcn.h>
#include <optional>

namespace springboard {

namespace {

using foundation::Error;
using foundation::Result;

constexpr std::string_view filterSuffix = ".plist";
constexpr std::string_view moduleSuffix = ".dylib";

Result<std::string> load(const std::string& modulePath, const foundation::TrustedCode& trusted) {
    std::optional<std::filesystem::path> hostPath = foundation::DeviceRoot::resolve(modulePath);
    if (!hostPath)
        return Error{Error::Kind::Missing, modulePath + ": not a device path"};
    // This must come before dlopen, which already runs the module's initialisers.
    if (auto allowed = trusted.check(modulePath, *hostPath); !allowed)
        return allowed.error();
    // Never closed: a module's registrations stay for the process's life.
    if (::dlopen(hostPath->c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) {
        // Reading dlerror clears it, so the text is fetched once and kept. It may be null, which
        // must not be appended to a string.
        const char* reason = ::dlerror();
        return Error{Error::Kind::Unreadable,
                     modulePath + ": " + (reason != nullptr ? reason : "cannot load")};
    }
    return modulePath;
}

} // namespace

std::vector<Result<std::string>> SubstrateLoader::modulesFor(std::string_view bundleIdentifier,
                                                             std::string_view executableName) {
    std::vector<Result<std::string>> modules;
    for (const std::string& filterName : DeviceFolder::entryNamesWithSuffix(modulesFolder, filterSuffix)) {
        Result<SubstrateFilter> filter = SubstrateFilter::read(DeviceFolder::join(modulesFolder, filterName));
        if (!filter) {
            modules.push_back(filter.error());
            continue;
        }
        if (!filter->matches(bundleIdentifier, executableName))
            continue;
        // "Tweak.plist" has 11 characters and the suffix 6, so the first 5 remain and the module
        // is "Tweak.dylib". The listing drops a bare ".plist", so the stem is not empty.
        std::string moduleName = filterName.substr(0, filterName.size() - filterSuffix.size());
        modules.push_back(DeviceFolder::join(modulesFolder, moduleName + std::string(moduleSuffix)));
    }
    return modules;
}

std::vector<Result<std::string>> SubstrateLoader::loadModules(std::string_view bundleIdentifier,
                                                              std::string_view executableName,
                                                              const foundation::TrustedCode& trusted) {
    std::vector<Result<std::string>> outcomes;
    // Every filter is read before the first module runs. Filter errors pass through in place,
    // which keeps the outcomes in file-name order.
    for (Result<std::string>& module : modulesFor(bundleIdentifier, executableName))
        outcomes.push_back(module ? load(*module, trusted) : std::move(module));
    return outcomes;
}

} // namespace springboard
