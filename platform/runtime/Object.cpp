/*
 * Keeps one object's own actions by name; setting a name again replaces its action.
 */
#include "platform/runtime/Object.h"

namespace runtime {

Object::~Object() = default;

std::string_view Object::className() const {
    return "NSObject";
}

void Object::setAction(std::string name, Action action) {
    instanceActions_[std::move(name)] = std::move(action);
}

void Object::removeAction(std::string_view name) {
    if (auto found = instanceActions_.find(name); found != instanceActions_.end())
        instanceActions_.erase(found);
}

// The pointer leads into the map and dangles once that action is removed, which is why
// Runtime::perform() calls a copy.
const Object::Action* Object::instanceAction(std::string_view name) const {
    auto found = instanceActions_.find(name);
    return found == instanceActions_.end() ? nullptr : &found->second;
}

} // namespace runtime
