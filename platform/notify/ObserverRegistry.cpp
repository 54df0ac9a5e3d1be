/*
 * Keeps registrations in a map under a mutex and leaves the lock before calling the transport or a
 * callback. add() and remove() tell the transport once per registration gained or lost, which
 * keeps its counts in balance. dispatch() works from a snapshot of the matches.
 */
#include "platform/notify/ObserverRegistry.h"

#include "platform/foundation/MutexLocker.h"
#include "platform/notify/NotificationTransport.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace notify {

void ObserverRegistry::add(Registration registration) {
    // Copied first, because registration is moved into the map before subscribe() needs the name.
    std::string name = registration.name;
    {
        foundation::MutexLocker lock(mutex_);
        auto same = [&](const auto& entry) { return entry.second == registration; };
        // A duplicate returns before subscribe(); otherwise the transport would count two where
        // remove() later takes away one.
        if (std::ranges::any_of(registrations_, same))
            return;
        registrations_.emplace(nextId_++, std::move(registration));
    }
    NotificationTransport::subscribe(kind_, name);
}

void ObserverRegistry::remove(const void* observer) {
    if (observer == nullptr)
        return;
    std::vector<std::string> names;
    {
        foundation::MutexLocker lock(mutex_);
        std::erase_if(registrations_, [&](const auto& entry) {
            if (entry.second.observer != observer)
                return false;
            // Repeats are kept: two registrations for one name need two unsubscribe() calls.
            names.push_back(entry.second.name);
            return true;
        });
    }
    for (const auto& name : names)
        NotificationTransport::unsubscribe(kind_, name);
}

void ObserverRegistry::dispatch(const std::string& name, const std::optional<std::string>& object,
                                const foundation::Dictionary& userInfo) const {
    std::vector<std::pair<std::uint64_t, Registration>> matching;
    {
        foundation::MutexLocker lock(mutex_);
        for (const auto& [id, registration] : registrations_) {
            if (registration.name == name && (!registration.object || registration.object == object))
                matching.emplace_back(id, registration);
        }
    }
    // Callbacks run outside the lock, so they may add and remove registrations.
    for (const auto& [id, registration] : matching) {
        // Ids are not reused, so finding one means this very registration is still there. One
        // added by a callback is not in the snapshot and waits for the next post.
        if (isRegistered(id))
            registration.callback(const_cast<void*>(registration.observer), name, object, userInfo);
    }
}

bool ObserverRegistry::isRegistered(std::uint64_t id) const {
    foundation::MutexLocker lock(mutex_);
    return registrations_.contains(id);
}

} // namespace notify
