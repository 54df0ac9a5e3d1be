#pragma once

// One registered class: its name, its superclass's name, how to create an instance,
// and the actions it answers by name. A class is immutable once registered.

#include "platform/runtime/Object.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace runtime {

class Class {
public:
    // A plain function, so that its address tells which module registered the class.
    using Factory = std::shared_ptr<Object> (*)();
    using Actions = std::map<std::string, Object::Action, std::less<>>;

    Class(std::string name, std::string superclassName, Factory factory, Actions actions = {});

    const std::string& name() const { return name_; }
    // Empty for a root class.
    const std::string& superclassName() const { return superclassName_; }
    Factory factory() const { return factory_; }

    // A new instance; nullptr when the class cannot be created by name.
    std::shared_ptr<Object> create() const;
    // An action of this class itself, not of its superclasses.
    const Object::Action* ownAction(std::string_view action) const;

private:
    std::string name_;
    std::string superclassName_;
    Factory factory_;
    Actions actions_;
};

} // namespace runtime
