#include "hosts/settings/PreferenceBundle.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/runtime/Runtime.h"
#include "platform/uikit/UIViewController.h"

#include <dlfcn.h>
#include <string>

using foundation::Error;

namespace {

foundation::Result<void> loadModule(const foundation::Bundle& bundle) {
    std::string executable =
        bundle.infoDictionary().string("CFBundleExecutable").value_or(bundle.hostPath().stem().string());
    if (!foundation::DeviceRoot::isPlainFileName(executable))
        return Error{Error::Kind::Invalid, "the bundle's executable is not a plain file name"};
    std::string module = (bundle.hostPath() / executable).string();
    // Global, so the classes and type information of the module are one with those of
    // every other module that the host loads.
    if (dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL) == nullptr) {
        const char* reason = dlerror();
        return Error{Error::Kind::Unreadable, reason != nullptr ? reason : "cannot load " + module};
    }
    return {};
}

} // namespace

foundation::Result<std::shared_ptr<UIViewController>>
PreferenceBundle::loadPrincipalController(std::string_view bundlePath) {
    auto bundle = foundation::Bundle::atDevicePath(bundlePath);
    if (!bundle)
        return Error{Error::Kind::Missing, std::string(bundlePath) + " is not installed"};
    if (auto loaded = loadModule(*bundle); !loaded)
        return loaded.error();
    auto principalClass = bundle->infoDictionary().string("NSPrincipalClass");
    if (!principalClass)
        return Error{Error::Kind::Invalid, "the bundle names no principal class"};
    auto controller = std::dynamic_pointer_cast<UIViewController>(runtime::Runtime::create(*principalClass));
    if (!controller)
        return Error{Error::Kind::Invalid, "the principal class " + *principalClass + " is no screen"};
    return controller;
}
