#pragma once

// Whole-file reads and durable atomic replacement of files, by host path.

#include "platform/foundation/Result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace foundation {

class FileSystem {
public:
    // Error::Kind::Missing when the file does not exist; TooLarge over maxBytes.
    static Result<std::string> read(const std::filesystem::path& path, std::size_t maxBytes);
    // Temporary file in the same folder, fsync, rename over the target, fsync of the
    // folder; a missing parent folder is created. Readers see the old or the new file.
    // Temporary files that killed writers left in the folder (older than a minute) go.
    static Result<void> writeAtomically(const std::filesystem::path& path, std::string_view bytes);
    // Replaces `destination` with the bytes `source` holds now, as atomically as a write:
    // a hard link moved into place where the file system allows, else a copy.
    static Result<void> copyAtomically(const std::filesystem::path& source,
                                       const std::filesystem::path& destination);
};

} // namespace foundation
