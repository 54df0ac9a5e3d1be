#include "platform/uikit/VisibleChange.h"

#include <atomic>

namespace uikit {

namespace {
// Written on the main thread; the display's threads may read it.
std::atomic<std::uint64_t> changeCount{0};
} // namespace

void noteVisibleChange() {
    changeCount.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t visibleChangeCount() {
    return changeCount.load(std::memory_order_relaxed);
}

} // namespace uikit
