#pragma once

// A small HTTP/1.1 server on 127.0.0.1, over libmicrohttpd's event loop: one thread
// watches every connection, so idle and slow clients cost a descriptor each and never a
// thread. A request's headers must arrive within a short deadline of the connection's
// opening (or of the previous answer on it); a connection that misses it is closed. A
// complete request goes to its route on a small pool of handler threads, so a route may
// block (on the main thread, say) without holding up any other connection. A response
// given before the body has arrived (a refusal) closes the connection, so nothing of the
// refused request is read as the next one.
//
// Routes and the admission are set before start(); start() and the destructor belong to
// one thread. wakeStreams() may be called from any thread.

#include "platform/foundation/Result.h"
#include "platform/http/Request.h"
#include "platform/http/Response.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace http {

class Server {
public:
    struct Options {
        // A socket that already listens (the caller keeps its own descriptor); -1: the
        // server binds 127.0.0.1:port itself (0: a port the kernel picks).
        int listeningSocket = -1;
        int port = 0;
        // From a connection's opening, or from the end of the previous answer on it, to
        // the end of the next request's headers.
        std::chrono::milliseconds headerDeadline{2000};
        // Once the headers are in, the longest pause between two reads or writes.
        std::chrono::seconds idleTimeout{10};
        unsigned connectionLimit = 4096;
        unsigned handlerThreads = 8;
        // The largest body read; a longer one is refused with 413 (or, when it comes
        // without a length, its connection is closed).
        std::size_t bodyLimit = 1 << 20;
        // On every answer that does not set the same header itself.
        Fields defaultHeaders;
    };
    using Handler = std::function<Response(const Request&)>;
    // Sees each request once its headers are in, before its body is read, on the
    // server's thread: a response refuses the request. It must not block.
    using Admission = std::function<std::optional<Response>(const Request&)>;

    explicit Server(Options options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // pattern: a regular expression the whole path must match; its groups become
    // Request::matches. The first route that matches answers.
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    // Answers what no route matches (default: 404 with an empty body).
    void otherwise(Handler handler);
    void admitWith(Admission admission);

    foundation::Result<void> start();
    int port() const;
    // Every stream that is waiting for bytes asks its source again.
    void wakeStreams();

private:
    struct Implementation;
    std::unique_ptr<Implementation> implementation_;
};

} // namespace http
