#pragma once

// A std::mutex that Clang's thread-safety analysis knows as a lock: members marked
// VELMO_GUARDED_BY(mutex_) may only be touched while a MutexLocker holds it.

#include "platform/foundation/ThreadSafety.h"

#include <mutex>

namespace foundation {

class VELMO_CAPABILITY("mutex") Mutex {
public:
    void lock() VELMO_ACQUIRE() { mutex_.lock(); }
    void unlock() VELMO_RELEASE() { mutex_.unlock(); }

    // For MutexLocker, which hands it to condition variables.
    std::mutex& native() { return mutex_; }

private:
    std::mutex mutex_;
};

} // namespace foundation
