/*
 * An inotify descriptor on the folder wakes the main run loop, which drains the queued events and
 * takes a file name from each. A name whose cached tree is out of date gets a read on the global
 * queue. That read refills the shared cache, so the parsing stays off the main thread.
 */
#include "platform/foundation/PropertyListPrefetch.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PropertyListCache.h"

#include <array>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace foundation {

namespace fs = std::filesystem;

PropertyListPrefetch::PropertyListPrefetch(fs::path folder) : folder_(std::move(folder)) {
    descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0)
        return;
    // A file written in place is closed after writing; one replaced atomically is moved in.
    if (::inotify_add_watch(descriptor_, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        ::close(descriptor_);
        descriptor_ = -1;
        return;
    }
    watch_ = RunLoop::main().watchDescriptor(descriptor_, POLLIN, [this](short) { readEvents(); });
}

PropertyListPrefetch::~PropertyListPrefetch() {
    if (descriptor_ < 0)
        return;
    // Unwatched before the close, so the run loop never polls a descriptor number that may already
    // belong to another file.
    RunLoop::main().unwatch(watch_);
    ::close(descriptor_);
}

void PropertyListPrefetch::readEvents() {
    alignas(inotify_event) std::array<char, 16 * 1024> buffer;
    for (;;) {
        ssize_t length = ::read(descriptor_, buffer.data(), buffer.size());
        // The descriptor is non-blocking, so a drained queue gives -1 here and ends the loop.
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            if (event.len > 0)
                changed(buffer.data() + offset + sizeof event);
            // len counts the name's null padding too: a 16-byte header with len 16 moves offset by
            // 32, to the next event.
            offset += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

void PropertyListPrefetch::changed(std::string_view name) const {
    fs::path path = folder_ / name;
    if (!PropertyListCache::shared().holdsOutdatedTreeOf(path))
        return;
    // The job captures a copy of path and not this, so it may outlive the object.
    DispatchQueue::global().async([path] { (void)PropertyListCache::shared().read(path); });
}

} // namespace foundation
