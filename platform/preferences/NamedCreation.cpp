#include "platform/preferences/NamedCreation.h"

#include "platform/runtime/Runtime.h"

namespace {
thread_local const NamedCreation::Arguments* pendingArguments = nullptr;
} // namespace

std::shared_ptr<runtime::Object> NamedCreation::create(std::string_view className,
                                                       const Arguments& arguments) {
    // Restored afterwards, so that a constructor may itself create a named class.
    const Arguments* outer = pendingArguments;
    pendingArguments = &arguments;
    auto object = runtime::Runtime::create(className);
    pendingArguments = outer;
    return object;
}

const NamedCreation::Arguments* NamedCreation::current() {
    return pendingArguments;
}
