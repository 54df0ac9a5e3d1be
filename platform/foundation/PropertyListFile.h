#pragma once

// A property-list file whose root is a dictionary, as every preference file is.

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

#include <filesystem>
#include <string_view>

namespace foundation {

struct PropertyListRead {
    enum class Status { Missing, Unreadable, Dictionary };
    Status status = Status::Missing;
    // Empty unless status is Dictionary. Its containers are mutable and unshared.
    Dictionary dictionary;

    bool hasDictionary() const { return status == Status::Dictionary; }
};

class PropertyListFile {
public:
    // By device path ("/var/mobile/Library/Preferences/x.plist"), resolved in the root.
    static PropertyListRead read(std::string_view devicePath);
    // Atomic, durable XML write. When the file exists but cannot be read, its bytes are
    // first kept as "<name>.unreadable" (the newest only), so nothing is destroyed.
    static Result<void> write(std::string_view devicePath, const Dictionary& dictionary);

    // The same by host path (bundle resources, test fixtures).
    static PropertyListRead readHost(const std::filesystem::path& path);
    static Result<void> writeHost(const std::filesystem::path& path, const Dictionary& dictionary);
};

} // namespace foundation
