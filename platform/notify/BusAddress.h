#pragma once

// The D-Bus address of a Unix socket, "unix:path=VALUE". In an address every byte of a
// value outside a few plain ones is written %XX, so a path with a space, "'", "%", "=",
// ";" or "," stays one value.

#include <filesystem>
#include <optional>
#include <string>

namespace notify {

class BusAddress {
public:
    static std::string ofSocket(const std::filesystem::path& socket);
    // The socket path of a "unix:path=" address, its escapes undone; nothing for another
    // kind of address or a broken escape.
    static std::optional<std::string> socketPathOf(const std::string& address);
};

} // namespace notify
