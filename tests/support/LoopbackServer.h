#pragma once

// An HTTP server on 127.0.0.1 for the tests of what loads from the network: the routes a
// test adds, the address of a path, and a gate that holds answers until the test (or the
// server's end) lets them go, for what must be seen while a request is still in flight.

#include "platform/foundation/Mutex.h"
#include "platform/foundation/MutexLocker.h"
#include "platform/http/Server.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { release(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Routes are added before start().
    http::Server& routes() { return server_; }
    void start() {
        if (auto started = server_.start(); !started)
            ADD_FAILURE() << "the loopback server cannot start: " << started.error().message;
    }

    int port() const { return server_.port(); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port()) + path;
    }

    // Called by a handler: returns once release() was called, or after ten seconds.
    void holdUntilReleased() {
        foundation::MutexLocker lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released_ &&
               releasedChanged_.wait_until(lock.native(), deadline) == std::cv_status::no_timeout) {
        }
    }
    void release() {
        {
            foundation::MutexLocker lock(mutex_);
            released_ = true;
        }
        releasedChanged_.notify_all();
    }

    static http::Response answer(int status, const std::string& body, const std::string& type) {
        http::Response response(status);
        response.setContent(body, type);
        return response;
    }

private:
    foundation::Mutex mutex_;
    std::condition_variable releasedChanged_;
    bool released_ VELMO_GUARDED_BY(mutex_) = false;
    // Last, so it stops (and its handlers end) before the gate goes.
    http::Server server_{http::Server::Options{}};
};

} // namespace testsupport
