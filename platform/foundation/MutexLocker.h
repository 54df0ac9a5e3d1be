#pragma once

// Holds a Mutex for its scope, or until unlock(). A condition variable waits on native():
// the wait lets the mutex go and takes it back before it returns, so to the analysis the
// mutex is held throughout; write the wait as a loop over the guarded condition.

#include "platform/foundation/Mutex.h"

#include <mutex>

namespace foundation {

class VELMO_SCOPED_CAPABILITY MutexLocker {
public:
    explicit MutexLocker(Mutex& mutex) VELMO_ACQUIRE(mutex) : lock_(mutex.native()) {}
    ~MutexLocker() VELMO_RELEASE() {}
    MutexLocker(const MutexLocker&) = delete;
    MutexLocker& operator=(const MutexLocker&) = delete;

    void unlock() VELMO_RELEASE() { lock_.unlock(); }
    void lock() VELMO_ACQUIRE() { lock_.lock(); }

    std::unique_lock<std::mutex>& native() { return lock_; }

private:
    std::unique_lock<std::mutex> lock_;
};

} // namespace foundation
