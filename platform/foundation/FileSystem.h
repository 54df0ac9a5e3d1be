#pragma once

// Whole-file reads and durable atomic replacement of files, by host path.

#include "platform/foundation/FileIdentity.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/Result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class FileSystem {
public:
    // Error::Kind::Missing when the file does not exist; TooLarge over maxBytes. The
    // identity, when asked for, is the file's as it was opened.
    static Result<std::string> read(const std::filesystem::path& path, std::size_t maxBytes,
                                    FileIdentity* identity = nullptr);
    // The same bytes handed to `take` piece by piece, as they are read, for a look that
    // needs no copy of the whole file.
    static Result<void> readInPieces(const std::filesystem::path& path, std::size_t maxBytes,
                                     const std::function<void(std::string_view)>& take,
                                     FileIdentity* identity = nullptr);
    // Temporary file in the same folder, fsync, rename over the target, fsync of the
    // folder; a missing parent folder is created. Readers see the old or the new file.
    // Temporary files that killed writers left in the folder (older than a minute) go.
    // The file keeps the mode of the one it replaces. Nothing is written through a link:
    // the temporary file is created afresh, and a link at the target is replaced itself.
    static Result<void> writeAtomically(const std::filesystem::path& path, std::string_view bytes);
    // The same for a text in pieces, written one after the other.
    static Result<void> writeAtomically(const std::filesystem::path& path,
                                        const std::vector<std::string_view>& pieces);
    // The same for the file `name` of an open folder; mode, when given, is the file's
    // mode, else the mode of the file it replaces, else 0644 less the umask.
    static Result<void> writeAtomically(const FolderHandle& folder, std::string_view name,
                                        std::string_view bytes, std::optional<mode_t> mode = std::nullopt);
    static Result<void> writeAtomically(const FolderHandle& folder, std::string_view name,
                                        const std::vector<std::string_view>& pieces,
                                        std::optional<mode_t> mode = std::nullopt);
    // Replaces `destination` with the bytes `source` holds now, as atomically as a write:
    // a hard link moved into place where the file system allows, else a copy.
    static Result<void> copyAtomically(const std::filesystem::path& source,
                                       const std::filesystem::path& destination);
    // Creates the file `name` in folder with these bytes, durably; an entry of that name
    // already there, a link included, is an error (Refused).
    static Result<void> writeNew(const FolderHandle& folder, std::string_view name, std::string_view bytes,
                                 mode_t mode);
    // Creates the file `name` in folder with the bytes and permission bits source has,
    // never through a link: an entry of that name already there is an error.
    static Result<void> createCopy(const std::filesystem::path& source, const FolderHandle& folder,
                                   std::string_view name);
    // Removes every temporary file that killed writers left in the folder, of any age:
    // for a device that boots, when no writer can be under way.
    static void removeLeftTemporaryFiles(const FolderHandle& folder);
};

} // namespace foundation
