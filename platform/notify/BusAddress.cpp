/*
 * Converts between a socket path and its D-Bus address, where ofSocket escapes the path and
 * socketPathOf undoes it. Both work byte by byte, so a path need not be valid UTF-8. Reading is
 * laxer than writing: an unescaped byte outside the plain set is taken as it stands.
 */
#include "platform/notify/BusAddress.h"

#include "platform/foundation/HexDigit.h"

#include <string_view>

namespace notify {

namespace {

constexpr std::string_view socketPrefix = "unix:path=";

bool isPlain(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_' || byte == '/' || byte == '.' || byte == '*';
}

} // namespace

std::string BusAddress::ofSocket(const std::filesystem::path& socket) {
    std::string address(socketPrefix);
    // Unsigned, so a byte above 0x7F shifts down to a digit from 0 to 15. A space, 0x20, becomes
    // %20.
    for (unsigned char byte : socket.native()) {
        if (isPlain(byte)) {
            address += static_cast<char>(byte);
        } else {
            address += '%';
            address += foundation::HexDigit::character(byte >> 4);
            address += foundation::HexDigit::character(byte);
        }
    }
    return address;
}

std::optional<std::string> BusAddress::socketPathOf(const std::string& address) {
    if (!address.starts_with(socketPrefix))
        return std::nullopt;
    std::string_view value = address;
    value.remove_prefix(socketPrefix.size());
    // A comma ends the value; one inside the path travels as %2C, so it survives this cut.
    value = value.substr(0, value.find(','));
    std::string path;
    for (std::size_t index = 0; index < value.size(); ++index) {
        if (value[index] != '%') {
            path += value[index];
            continue;
        }
        // Both digits must lie inside the value: "a%2" has index 1 and size 3, and 3 < 3 fails.
        auto high = index + 2 < value.size() ? foundation::HexDigit::value(value[index + 1]) : std::nullopt;
        auto low = high ? foundation::HexDigit::value(value[index + 2]) : std::nullopt;
        if (!low)
            return std::nullopt;
        path += static_cast<char>(*high << 4 | *low);
        index += 2;
    }
    return path;
}

} // namespace notify
