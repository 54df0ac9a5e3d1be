#pragma once

// The display's checks on every request, on plain header values: the Host header names
// this server (so a page of another site that resolves its name to 127.0.0.1 is turned
// away), the per-boot token comes as "Authorization: Bearer" and nowhere else (a cookie
// would reach every server of 127.0.0.1, a query any log), and writes come from the page
// itself.

#include <cstddef>
#include <string>
#include <string_view>

namespace display {

class RequestGuard {
public:
    enum class Credential { None, Wrong, Bearer };

    static constexpr std::size_t inputBodyLimit = 1 << 20;   // 1 MiB
    static constexpr std::size_t uploadBodyLimit = 16 << 20; // 16 MiB

    RequestGuard(std::string token, int port);

    // A token that may go into an address: 16 to 256 letters, digits, '-', '_'.
    static bool isAcceptableToken(std::string_view token);
    static bool constantTimeEquals(std::string_view left, std::string_view right);

    bool isAllowedHost(std::string_view host) const;
    // What the Authorization header carries.
    Credential credential(std::string_view authorization) const;
    // A POST must come from this origin. Browsers always say where a write comes from;
    // a request with neither header is a program's.
    bool isSameOriginWrite(std::string_view origin, std::string_view fetchSite) const;
    static std::size_t bodyLimit(std::string_view path);

private:
    // "127.0.0.1:PORT" or "localhost:PORT" with this server's port.
    bool isOwnAddress(std::string_view address) const;
    bool isOwnOrigin(std::string_view origin) const;

    std::string token_;
    int port_;
};

} // namespace display
