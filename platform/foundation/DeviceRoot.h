#pragma once

// The device's "/" on this machine. Code names device files by their literal device
// path ("/var/mobile/Library/Preferences/x.plist"); this resolves such a path inside
// the root folder, following links as if the root were "/" (an absolute target starts
// at the root, ".." stops at it), so nothing resolves outside the root.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class DeviceRoot {
public:
    // --root, else $VELMO_ROOT, else $XDG_DATA_HOME/velmo/device (~/.local/share/velmo/device).
    static std::filesystem::path defaultFolder();
    // The process-wide root; set once at start (tests set a temporary folder).
    static void setCurrent(std::filesystem::path folder);
    static const std::filesystem::path& current();

    // Host path of a device path; nullopt when the path is not absolute. "/User" is
    // a link to "/var/mobile" inside the root.
    static std::optional<std::filesystem::path> resolve(std::string_view devicePath);
    // The same as the names below a root folder, one per component (none for "/").
    static std::optional<std::vector<std::string>> resolveComponents(const std::filesystem::path& root,
                                                                     std::string_view devicePath);

    // Makes the standard folders of a fresh root and its "/User" link; keeps what exists.
    // Links in the root are resolved inside it, so no folder is made outside.
    static Result<void> createLayout(const std::filesystem::path& folder);

    // A domain taken from data: reverse-DNS, no "/", no "..", not empty.
    static bool isValidDomain(std::string_view domain);
    // A resource name taken from data: one path component, no "/", not "." or "..".
    static bool isPlainFileName(std::string_view name);
};

} // namespace foundation
