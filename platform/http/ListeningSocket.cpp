/*
 * Opens TCP sockets that listen on the IPv4 loopback address and owns their descriptors. The
 * default path reads the kernel's ephemeral port range, then tries ports from a preferred one
 * upwards, stepping over that range, until one binds. A port already in use is reported as
 * Refused, which moves the search on; other failures end it.
 */
#include "platform/http/ListeningSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http {

using foundation::Error;
using foundation::Result;

namespace {

// Connections wait here while no process accepts them (a Settings host restarting).
constexpr int backlog = 1024;
constexpr int firstUnprivilegedPort = 1024;
constexpr int lastPort = 65535;

// The port itself, or the next one past the ephemeral range.
int outside(int port, ListeningSocket::PortRange ephemeral) {
    if (port > lastPort)
        port = firstUnprivilegedPort;
    // With an ephemeral range of 32768 to 60999, port 40000 becomes 61000. A range ending at 65535
    // would give 65536, so the last line wraps to 1024.
    if (ephemeral.contains(port))
        port = ephemeral.high + 1;
    return port > lastPort ? firstUnprivilegedPort : port;
}

} // namespace

Result<ListeningSocket> ListeningSocket::bind(int port) {
    // Close-on-exec keeps programs started later from inheriting the listening socket.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return Error{Error::Kind::Io, std::string("cannot make a socket: ") + std::strerror(errno)};
    // Lets a restarted process bind again while old connections on the port linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, backlog) != 0) {
        // Saved first, since close may overwrite errno.
        const int failure = errno;
        ::close(descriptor);
        if (failure == EADDRINUSE)
            return Error{Error::Kind::Refused,
                         "port " + std::to_string(port) + " on 127.0.0.1 is in use by another program"};
        return Error{Error::Kind::Io,
                     "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(failure)};
    }
    // The port is read back from the socket because binding port 0 lets the kernel choose one.
    return ListeningSocket(descriptor, portOf(descriptor));
}

Result<ListeningSocket> ListeningSocket::bindOutsideRange(int preferred, PortRange ephemeral) {
    int port = preferred;
    // The increment may step into the ephemeral range or past 65535, so each candidate goes
    // through outside() again.
    for (int tried = 0; tried < portsTried; ++tried, ++port) {
        port = outside(port, ephemeral);
        auto socket = bind(port);
        if (socket || socket.error().kind != Error::Kind::Refused)
            return socket;
    }
    return Error{Error::Kind::Refused, "none of the " + std::to_string(portsTried) + " ports from " +
                                           std::to_string(preferred) +
                                           " is free on 127.0.0.1; choose one with --port"};
}

Result<ListeningSocket> ListeningSocket::bindDefault() {
    return bindOutsideRange(preferredPort, ephemeralPorts());
}

ListeningSocket::PortRange ListeningSocket::ephemeralPorts() {
    PortRange range;
    std::ifstream file("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    int high = 0;
    // A missing, unreadable or inconsistent file leaves the range as default-constructed.
    if (file >> low >> high && low > 0 && low <= high && high <= lastPort)
        range = {low, high};
    return range;
}

ListeningSocket& ListeningSocket::operator=(ListeningSocket&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        // The source is left with -1, so its destructor closes nothing and the descriptor has one
        // owner.
        descriptor_ = std::exchange(other.descriptor_, -1);
        port_ = other.port_;
    }
    return *this;
}

ListeningSocket::~ListeningSocket() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

int ListeningSocket::portOf(int descriptor) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // A failed lookup yields port 0 rather than an error.
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.sin_family != AF_INET)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace http
