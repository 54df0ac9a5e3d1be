/*
 * Reports a failed assertion on stderr and ends the process, and tells whether the caller is on
 * the main run loop's thread.
 */
#include "platform/foundation/Assert.h"

#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>

namespace foundation {

void assertionFailed(const char* condition, const char* file, int line, const char* function) {
    std::fprintf(stderr, "%s:%d: %s: assertion failed: %s\n", file, line, function, condition);
    // Flushed first, because abort need not flush streams.
    std::fflush(stderr);
    std::abort();
}

bool isMainThread() {
    return RunLoop::main().isCurrentThread();
}

} // namespace foundation
