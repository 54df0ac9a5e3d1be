/*
 * Answers from the data given at registration; the pointer from ownAction() leads into the class's
 * own map, so it is valid only while the Class lives.
 */
#include "platform/runtime/Class.h"

namespace runtime {

Class::Class(std::string name, std::string superclassName, Factory factory, Actions actions)
    : name_(std::move(name)), superclassName_(std::move(superclassName)), factory_(factory),
      actions_(std::move(actions)) {}

std::shared_ptr<Object> Class::create() const {
    return factory_ ? factory_() : nullptr;
}

const Object::Action* Class::ownAction(std::string_view action) const {
    auto found = actions_.find(action);
    return found == actions_.end() ? nullptr : &found->second;
}

} // namespace runtime
