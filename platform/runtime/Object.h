#pragma once

// The base of every object that specifier files and lookups name by string: panes,
// cells, the status bar, SpringBoard's stand-ins. An object reports its class name,
// and may carry actions of its own that were set at run time; those are consulted
// before the actions of its class.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace runtime {

class Object {
public:
    // An action by name: the receiver, and the object that sent it (a cell, a bar
    // button item), or nullptr.
    using Action = std::function<void(Object& self, Object* sender)>;

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The registered name of the object's class; subclasses that register return theirs.
    virtual std::string_view className() const;

    // An action of this one object, found before any action of its class.
    void setAction(std::string name, Action action);
    void removeAction(std::string_view name);
    const Action* instanceAction(std::string_view name) const;

private:
    std::map<std::string, Action, std::less<>> instanceActions_;
};

} // namespace runtime
