#pragma once

// The registrations of one notification centre. A registration is a plain callback
// plus an observer identity, as in CoreFoundation, so identical registrations collapse
// into one and an observer's registrations can all be ended at once.

#include "platform/foundation/Mutex.h"
#include "platform/foundation/Value.h"
#include "platform/notify/Envelope.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace notify {

// The observer is handed back as given; object is the post's object (none for Darwin
// notifications) and userInfo is empty when the post carried none.
using NotificationCallback = void (*)(void* observer, const std::string& name,
                                      const std::optional<std::string>& object,
                                      const foundation::Dictionary& userInfo);

struct Registration {
    const void* observer = nullptr; // may be null: a registration without an observer token
    NotificationCallback callback = nullptr;
    std::string name;
    std::optional<std::string> object; // none: posts with any object
    bool operator==(const Registration&) const = default;
};

class ObserverRegistry {
public:
    // The transport is told which names of kind have observers, so this process
    // receives only those.
    explicit ObserverRegistry(Envelope::Kind kind) : kind_(kind) {}

    // A registration identical to an existing one adds nothing.
    void add(Registration registration);
    // Ends every registration of observer; registrations without a token stay.
    void remove(const void* observer);
    // Calls each matching registration in the order they were added. A registration
    // removed by an earlier callback of the same post is not called.
    void dispatch(const std::string& name, const std::optional<std::string>& object,
                  const foundation::Dictionary& userInfo) const;

private:
    bool isRegistered(std::uint64_t id) const;

    Envelope::Kind kind_;
    mutable foundation::Mutex mutex_;
    std::map<std::uint64_t, Registration> registrations_ VELMO_GUARDED_BY(mutex_); // by id, in order
    std::uint64_t nextId_ VELMO_GUARDED_BY(mutex_) = 1;
};

} // namespace notify
