#pragma once

// Connections that hold a server's port without ever completing a request, as a hostile
// local program would open them: slow ones send a request's header one byte at a time,
// idle ones send nothing. Whenever the server closes one, it is opened again, so the
// flood keeps its size for as long as it runs. One thread drives them all.

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

class ConnectionFlood {
public:
    struct Size {
        int slow = 200;
        int idle = 1000;
        std::chrono::milliseconds byteInterval{500};
    };

    ConnectionFlood(int port, Size size) : port_(port), size_(size) {
        connections_.resize(static_cast<std::size_t>(size.slow + size.idle));
        for (std::size_t index = 0; index < connections_.size(); ++index)
            connections_[index].slow = static_cast<int>(index) < size.slow;
        thread_ = std::thread([this] { run(); });
    }
    ~ConnectionFlood() {
        running_ = false;
        thread_.join();
        for (Connection& connection : connections_)
            closeConnection(connection);
    }
    ConnectionFlood(const ConnectionFlood&) = delete;
    ConnectionFlood& operator=(const ConnectionFlood&) = delete;

    // How many of the connections are open now, and how many the server has closed so far.
    int open() const { return open_; }
    long closedByServer() const { return closedByServer_; }
    // Nearly every connection open: some are always being opened again.
    bool full() const { return open_ * 20 >= (size_.slow + size_.idle) * 19; }

private:
    struct Connection {
        int descriptor = -1;
        bool slow = false;
        std::size_t sent = 0;
        std::chrono::steady_clock::time_point nextByte;
    };

    void run() {
        const std::string request = "GET /screen HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                                    "\r\nUser-Agent: a very slow client indeed\r\nAccept: */*\r\n\r\n";
        std::vector<pollfd> descriptors;
        while (running_) {
            const auto now = std::chrono::steady_clock::now();
            descriptors.clear();
            for (Connection& connection : connections_) {
                if (connection.descriptor < 0)
                    openConnection(connection, now);
                if (connection.slow && connection.descriptor >= 0 && now >= connection.nextByte &&
                    connection.sent < request.size() - 1) {
                    // Never the last byte: the request must stay incomplete.
                    if (::send(connection.descriptor, request.data() + connection.sent, 1, MSG_NOSIGNAL) == 1)
                        ++connection.sent;
                    connection.nextByte = now + size_.byteInterval;
                }
                descriptors.push_back({connection.descriptor, POLLIN, 0});
            }
            open_ = static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                                   [](const Connection& c) { return c.descriptor >= 0; }));
            if (::poll(descriptors.data(), descriptors.size(), 20) <= 0)
                continue;
            for (std::size_t index = 0; index < descriptors.size(); ++index) {
                if (descriptors[index].revents == 0)
                    continue;
                // The server closed it (or answered, which it must not): open it again.
                closeConnection(connections_[index]);
                ++closedByServer_;
            }
        }
    }

    void openConnection(Connection& connection, std::chrono::steady_clock::time_point now) {
        // Without waiting for the handshake, so a full backlog holds up no other connection.
        const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (descriptor < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS) {
            ::close(descriptor);
            return;
        }
        connection.descriptor = descriptor;
        connection.sent = 0;
        connection.nextByte = now;
    }

    static void closeConnection(Connection& connection) {
        if (connection.descriptor >= 0)
            ::close(connection.descriptor);
        connection.descriptor = -1;
    }

    int port_;
    Size size_;
    std::vector<Connection> connections_;
    std::atomic<bool> running_ = true;
    std::atomic<int> open_ = 0;
    std::atomic<long> closedByServer_ = 0;
    std::thread thread_;
};

} // namespace testsupport
