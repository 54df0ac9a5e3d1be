#include "hosts/settings/PreferenceBundle.h"

#include "hosts/settings/PlainSpecifierPane.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/TrustedCode.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIViewController.h"

#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string>

using foundation::Error;

namespace {

foundation::Result<void> loadModule(std::string_view bundlePath, const foundation::Bundle& bundle,
                                    const foundation::TrustedCode& trusted) {
    std::optional<std::string> executable = bundle.executableName();
    if (!executable)
        return Error{Error::Kind::Invalid, "the bundle's executable is not a plain file name"};
    std::filesystem::path module = bundle.hostPath() / *executable;
    // Loaded and checked before: the host goes on running that code, whatever the file
    // holds now, so neither the check (a hash of the whole module) nor the load is redone.
    if (dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NOLOAD) != nullptr)
        return {};
    // A device root is code: only what the launcher installed runs.
    if (auto allowed = trusted.check(std::string(bundlePath) + "/" + *executable, module); !allowed)
        return allowed;
    // Global, so the classes and type information of the module are one with those of
    // every other module that the host loads.
    if (dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        const char* reason = dlerror();
        return Error{Error::Kind::Unreadable, reason != nullptr ? reason : "cannot load " + module.string()};
    }
    return {};
}

} // namespace

bool PreferenceBundle::hasModule(std::string_view bundlePath) {
    auto bundle = foundation::Bundle::atDevicePath(bundlePath);
    if (!bundle)
        return true; // reported as not installed when it is loaded
    // A name that is no plain file name is refused when it is loaded.
    std::optional<std::string> executable = bundle->executableName();
    std::error_code error;
    return !executable ||
           std::filesystem::exists(std::filesystem::symlink_status(bundle->hostPath() / *executable, error));
}

foundation::Result<std::shared_ptr<UIViewController>>
PreferenceBundle::plainPane(std::string_view bundlePath, const std::string& entryName) {
    auto bundle = foundation::Bundle::atDevicePath(bundlePath);
    if (!bundle)
        return Error{Error::Kind::Missing, std::string(bundlePath) + " is not installed"};
    std::string name = bundle->pathForResource("Root", "plist") ? "Root" : entryName;
    if (!bundle->pathForResource(name, "plist"))
        return Error{Error::Kind::Missing, std::string(bundlePath) + " has no specifier file"};
    return std::static_pointer_cast<UIViewController>(std::make_shared<PlainSpecifierPane>(bundle, name));
}

foundation::Result<std::shared_ptr<UIViewController>>
PreferenceBundle::loadPrincipalController(std::string_view bundlePath,
                                          const foundation::TrustedCode& trusted) {
    auto bundle = foundation::Bundle::atDevicePath(bundlePath);
    if (!bundle)
        return Error{Error::Kind::Missing, std::string(bundlePath) + " is not installed"};
    if (auto loaded = loadModule(bundlePath, *bundle, trusted); !loaded)
        return loaded.error();
    auto principalClass = bundle->infoDictionary().string("NSPrincipalClass");
    if (!principalClass)
        return Error{Error::Kind::Invalid, "the bundle names no principal class"};
    auto controller = std::dynamic_pointer_cast<UIViewController>(runtime::Runtime::create(*principalClass));
    if (!controller)
        return Error{Error::Kind::Invalid, "the principal class " + *principalClass + " is no screen"};
    return controller;
}
