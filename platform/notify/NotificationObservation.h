#pragma once

// Ends an observer's registrations in every notification centre when it goes away, so
// no callback ever reaches a destroyed object. An observer holds one as a member,
// made with its own address, and registers with that same address:
//
//     NotificationObservation observation_{this};

namespace notify {

class NotificationObservation {
public:
    explicit NotificationObservation(const void* observer) : observer_(observer) {}
    ~NotificationObservation();
    NotificationObservation(const NotificationObservation&) = delete;
    NotificationObservation& operator=(const NotificationObservation&) = delete;

    const void* observer() const { return observer_; }

private:
    const void* observer_;
};

} // namespace notify
