#include "platform/runtime/Runtime.h"

#include "platform/foundation/MutexLocker.h"

#include <dlfcn.h>
#include <link.h>
#include <map>

namespace runtime {

namespace {

struct Registry {
    foundation::Mutex mutex;
    // Nodes of a map never move, so a Class* handed out stays valid; nothing is removed.
    std::map<std::string, Class, std::less<>> classes VELMO_GUARDED_BY(mutex);
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::optional<std::filesystem::path> fileOfAddress(const void* address) {
    Dl_info info{};
    link_map* object = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0 || !object)
        return std::nullopt;
    std::error_code error;
    // The main program has no name of its own here (dladdr would give its argv[0]).
    auto file = *object->l_name ? std::filesystem::absolute(object->l_name, error).lexically_normal()
                                : std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return file;
}

} // namespace

bool Runtime::registerClass(Class aClass) {
    auto& state = registry();
    foundation::MutexLocker lock(state.mutex);
    std::string name = aClass.name();
    return state.classes.try_emplace(std::move(name), std::move(aClass)).second;
}

const Class* Runtime::classNamed(std::string_view name) {
    auto& state = registry();
    foundation::MutexLocker lock(state.mutex);
    auto found = state.classes.find(name);
    return found == state.classes.end() ? nullptr : &found->second;
}

std::shared_ptr<Object> Runtime::create(std::string_view name) {
    const Class* found = classNamed(name);
    return found ? found->create() : nullptr;
}

bool Runtime::isSubclass(std::string_view name, std::string_view baseName) {
    // The chain holds registered classes only, so an unregistered base is matched by
    // the superclass name its nearest registered subclass gives.
    for (const Class* aClass : chainOf(name))
        if (aClass->name() == baseName || aClass->superclassName() == baseName)
            return true;
    return false;
}

bool Runtime::classRespondsTo(std::string_view className, std::string_view action) {
    return classAction(className, action) != nullptr;
}

bool Runtime::respondsTo(const Object& object, std::string_view action) {
    return object.instanceAction(action) || classRespondsTo(object.className(), action);
}

bool Runtime::perform(Object& object, std::string_view action, Object* sender) {
    if (const Object::Action* own = object.instanceAction(action)) {
        // A copy, so that an action which replaces or removes itself keeps running.
        Object::Action call = *own;
        call(object, sender);
        return true;
    }
    if (const Object::Action* inherited = classAction(object.className(), action)) {
        (*inherited)(object, sender);
        return true;
    }
    return false;
}

std::optional<std::filesystem::path> Runtime::bundlePathOfClass(std::string_view name) {
    const Class* found = classNamed(name);
    if (!found || !found->factory())
        return std::nullopt;
    auto file = fileOfAddress(reinterpret_cast<const void*>(found->factory()));
    if (!file)
        return std::nullopt;
    return file->parent_path();
}

std::vector<const Class*> Runtime::chainOf(std::string_view name) {
    auto& state = registry();
    foundation::MutexLocker lock(state.mutex);
    std::vector<const Class*> chain;
    // A chain longer than the registry has a cycle; stop there.
    for (auto found = state.classes.find(name);
         found != state.classes.end() && chain.size() < state.classes.size();
         found = state.classes.find(found->second.superclassName()))
        chain.push_back(&found->second);
    return chain;
}

const Object::Action* Runtime::classAction(std::string_view className, std::string_view action) {
    for (const Class* aClass : chainOf(className))
        if (const Object::Action* found = aClass->ownAction(action))
            return found;
    return nullptr;
}

} // namespace runtime
