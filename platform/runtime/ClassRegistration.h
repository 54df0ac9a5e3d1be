#pragma once

// Registers a class with the runtime when its module loads. In the module's source:
//
//   namespace {
//   const runtime::ClassRegistration<VLMRootListController> registration{
//       "VLMRootListController", "VLMSPSettingsController",
//       {{"respring", &VLMRootListController::respring},
//        {"exportSettings", &VLMRootListController::exportSettings}}};
//   }
//
// T derives from runtime::Object and returns the same name from className(). A class
// that can be default-constructed is created by name with std::make_shared; any other
// cannot be created by name, unless it passes a factory of its own (a function defined
// in the same module, since its address tells the class's bundle).

#include "platform/runtime/Class.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Runtime.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

namespace runtime {

template <typename T> class ClassRegistration {
    static_assert(std::is_base_of_v<Object, T>, "registered classes derive from runtime::Object");

public:
    // A member function answering an action, with or without the sender.
    struct Method {
        Method(void (T::*method)()) : action([method](Object& self, Object*) { call(self, method); }) {}
        Method(void (T::*method)(Object* sender))
            : action([method](Object& self, Object* sender) { call(self, method, sender); }) {}
        Object::Action action;
    };
    struct NamedMethod {
        std::string name;
        Method method;
    };

    ClassRegistration(std::string name, std::string superclassName,
                      std::initializer_list<NamedMethod> actions = {},
                      Class::Factory factory = &makeInstance) {
        Class::Actions table;
        for (const NamedMethod& entry : actions)
            table.insert_or_assign(entry.name, entry.method.action);
        registered_ = Runtime::registerClass(
            Class(std::move(name), std::move(superclassName), factory, std::move(table)));
    }

    // False when another class had already taken the name.
    bool registered() const { return registered_; }

private:
    // The receiver is found by name, so check its C++ type before calling into it.
    template <typename Member, typename... Arguments>
    static void call(Object& self, Member method, Arguments... arguments) {
        if (T* receiver = dynamic_cast<T*>(&self))
            (receiver->*method)(arguments...);
    }

    static std::shared_ptr<Object> makeInstance() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return std::make_shared<T>();
        else
            return nullptr;
    }

    bool registered_ = false;
};

} // namespace runtime
