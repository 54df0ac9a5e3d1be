#pragma once

// The class registry: classes register by name when their module loads (see
// ClassRegistration), and code that only has a name, such as a specifier file's cell
// class, detail controller or button action, reaches them here. Unknown names are a
// clean no-op: nullptr, false, nullopt.
//
// NOTE: An Objective-C selector is named by its first part: "setForegroundColor:" is
// the action "setForegroundColor", "respring" stays "respring".

#include "platform/runtime/Class.h"
#include "platform/runtime/Object.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace runtime {

class Runtime {
public:
    // A name registered before keeps its first class; the later one is refused (false).
    static bool registerClass(Class aClass);

    static const Class* classNamed(std::string_view name);
    static std::shared_ptr<Object> create(std::string_view name);
    // True when name is baseName or one of its superclasses is.
    static bool isSubclass(std::string_view name, std::string_view baseName);

    // Whether instances of the class answer the action, through the superclass chain.
    static bool classRespondsTo(std::string_view className, std::string_view action);
    // The object's own actions first, then those of its class chain.
    static bool respondsTo(const Object& object, std::string_view action);
    // Calls the action found as respondsTo() finds it; false (and nothing done) when
    // the object does not answer it.
    static bool perform(Object& object, std::string_view action, Object* sender = nullptr);

    // The folder of the shared object that registered the class (a module inside
    // "VelmoPrefs.bundle/" gives that bundle folder); nullopt for an unknown class.
    static std::optional<std::filesystem::path> bundlePathOfClass(std::string_view name);

private:
    // The class and its registered superclasses, nearest first.
    static std::vector<const Class*> chainOf(std::string_view name);
    static const Object::Action* classAction(std::string_view className, std::string_view action);
};

} // namespace runtime
