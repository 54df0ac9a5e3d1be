/*
 * Moves, hands over and closes a descriptor, with -1 marking one no longer held, so closing again
 * does nothing and reports success.
 */
#include "platform/foundation/FileDescriptor.h"

#include <unistd.h>

namespace foundation {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() {
    int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
}

bool FileDescriptor::close() {
    if (descriptor_ < 0)
        return true;
    int result = ::close(descriptor_);
    // Cleared even after a failed close, so the number is not closed twice.
    descriptor_ = -1;
    return result == 0;
}

} // namespace foundation
