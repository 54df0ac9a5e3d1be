#pragma once

// A plain TCP connection to a port on 127.0.0.1, for tests that send HTTP byte by byte
// as a slow, idle or hostile client would, and read what comes back.

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class RawConnection {
public:
    explicit RawConnection(int port) : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = descriptor_ >= 0 &&
                     ::connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    RawConnection(RawConnection&& other) noexcept
        : descriptor_(other.descriptor_), connected_(other.connected_), closed_(other.closed_),
          received_(std::move(other.received_)) {
        other.descriptor_ = -1;
    }
    ~RawConnection() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    bool connected() const { return connected_; }

    // False once the server has closed its side (or reset the connection).
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t count = ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (count <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
        return true;
    }

    // Reads until `until` appears in what was received, the server closes, or the time is
    // up; returns everything received so far.
    const std::string& readUntil(std::string_view until, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!closed_ && received_.find(until) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readOnce(left))
                break;
        }
        return received_;
    }

    // Whether the server closes the connection within the time.
    bool closesWithin(std::chrono::milliseconds timeout) {
        readUntil(std::string_view("\0never\0", 7), timeout);
        return closed_;
    }

    const std::string& received() const { return received_; }
    void forget() { received_.clear(); }

    // One whole answer with a Content-Length (status line, headers, body), taken out of
    // what was received; empty when none came in time.
    std::string takeAnswer(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        auto left = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                         std::chrono::steady_clock::now());
        };
        readUntil("\r\n\r\n", timeout);
        const std::size_t headersEnd = received_.find("\r\n\r\n");
        if (headersEnd == std::string::npos)
            return {};
        std::size_t length = 0;
        const std::size_t field = received_.find("Content-Length: ");
        if (field != std::string::npos && field < headersEnd)
            length = std::stoul(received_.substr(field + 16));
        const std::size_t total = headersEnd + 4 + length;
        while (received_.size() < total && !closed_ && left().count() > 0 && readOnce(left())) {
        }
        if (received_.size() < total)
            return {};
        std::string answer = received_.substr(0, total);
        received_.erase(0, total);
        return answer;
    }

private:
    bool readOnce(std::chrono::milliseconds timeout) {
        pollfd readable{descriptor_, POLLIN, 0};
        if (::poll(&readable, 1, static_cast<int>(timeout.count())) != 1)
            return false;
        char buffer[16384];
        const ssize_t count = ::recv(descriptor_, buffer, sizeof buffer, 0);
        if (count <= 0) {
            closed_ = true;
            return false;
        }
        received_.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    int descriptor_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    std::string received_;
};

} // namespace testsupport
