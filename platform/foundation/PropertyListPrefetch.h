#pragma once

// Reads a property-list file again in the background as soon as another writer has
// changed it, when the shared cache holds it: the next screen that reads the file then
// finds it parsed. Every read still compares the file's identity, so a change this
// misses is seen all the same, only at the reader's cost.

#include "platform/foundation/RunLoop.h"

#include <filesystem>
#include <string_view>

namespace foundation {

class PropertyListPrefetch {
public:
    // Watches the files right in `folder` (a host path) from the main run loop. A folder
    // that cannot be watched leaves every read as it was.
    explicit PropertyListPrefetch(std::filesystem::path folder);
    ~PropertyListPrefetch();
    PropertyListPrefetch(const PropertyListPrefetch&) = delete;
    PropertyListPrefetch& operator=(const PropertyListPrefetch&) = delete;

private:
    void readEvents();
    void changed(std::string_view name) const;

    std::filesystem::path folder_;
    int descriptor_ = -1;
    RunLoop::Id watch_ = 0;
};

} // namespace foundation
