#include "platform/foundation/FreedMemory.h"

#include <malloc.h>

namespace foundation {

namespace {

// Where glibc's own adjustment ends for a process that frees large blocks: blocks below
// this come from the heap, and up to twice as much free memory stays in it.
constexpr int heapBlocksBelowBytes = 32 * 1024 * 1024;
constexpr int keptFreeBytes = 2 * heapBlocksBelowBytes;

} // namespace

void FreedMemory::keepForReuse() {
    ::mallopt(M_MMAP_THRESHOLD, heapBlocksBelowBytes);
    ::mallopt(M_TRIM_THRESHOLD, keptFreeBytes);
}

} // namespace foundation
