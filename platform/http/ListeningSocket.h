#pragma once

// A TCP socket listening on 127.0.0.1, held exclusively: SO_REUSEADDR (so a port whose
// last connections linger in TIME_WAIT can be taken again at once) but never
// SO_REUSEPORT (so a port another program listens on is refused, never shared). The
// launcher binds one for the display and hands it to every Settings host it starts, so
// the port stays taken across a respring.

#include "platform/foundation/Result.h"

#include <utility>

namespace http {

class ListeningSocket {
public:
    // Where the kernel picks the local ports of outgoing connections; a port in it may be
    // held by any program's connection at any time.
    struct PortRange {
        int low = 32768;
        int high = 60999;
        bool contains(int port) const { return port >= low && port <= high; }
    };
    // A port to serve on for good, outside the ephemeral range.
    static constexpr int preferredPort = 8370;
    // How many ports from the preferred one are tried.
    static constexpr int portsTried = 64;

    // port 0: one the kernel picks.
    static foundation::Result<ListeningSocket> bind(int port);
    // The first free one of portsTried ports from `preferred`, none of them ephemeral.
    static foundation::Result<ListeningSocket> bindOutsideRange(int preferred, PortRange ephemeral);
    static foundation::Result<ListeningSocket> bindDefault();
    // The kernel's ephemeral range (/proc/sys/net/ipv4/ip_local_port_range).
    static PortRange ephemeralPorts();

    ListeningSocket(ListeningSocket&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)), port_(other.port_) {}
    ListeningSocket& operator=(ListeningSocket&& other) noexcept;
    ~ListeningSocket();

    int descriptor() const { return descriptor_; }
    int port() const { return port_; }

    // The port a listening descriptor is bound to; 0 when it is not a bound socket.
    static int portOf(int descriptor);

private:
    ListeningSocket(int descriptor, int port) : descriptor_(descriptor), port_(port) {}

    int descriptor_ = -1;
    int port_ = 0;
};

} // namespace http
