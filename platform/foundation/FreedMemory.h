#pragma once

// What a process does with the memory it frees. By default the allocator gives large
// freed blocks back to the system, so a process that handles one large document after
// another (a heavy preference file, a large app list over the bus) has every page of the
// next one faulted in afresh, which costs as much as the work itself.

namespace foundation {

class FreedMemory {
public:
    // From now on freed memory, up to a bound, stays with the process for the next
    // allocation. For a program's own main, not for a library loaded into another.
    static void keepForReuse();
};

} // namespace foundation
