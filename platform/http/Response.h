#pragma once

// What a route answers: a status, headers and either a body or a stream. A stream's
// bytes are sent as they come (chunked), so a reader such as fetch() sees each piece at
// once; the server asks it for more whenever it may send, and never waits on it.

#include "platform/http/Request.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace http {

struct Response {
    struct Stream {
        // Called on the server's thread: the bytes to send now, "" when there are none
        // yet (the stream sleeps until Server::wakeStreams() or the keep-alive), or
        // nullopt at its end. It must not block.
        std::function<std::optional<std::string>()> next;
        // Sent when the stream has had nothing for this long; a client that has gone
        // fails the write, which ends the stream.
        std::string keepAlive;
        std::chrono::milliseconds keepAliveInterval{5000};
    };

    int status = 200;
    Fields headers;
    std::string body;
    std::optional<Stream> stream;

    Response() = default;
    explicit Response(int status) : status(status) {}

    void setContent(std::string content, std::string_view contentType);
    void setStream(Stream content, std::string_view contentType);
    // Replaces a header of the same name.
    void setHeader(std::string_view name, std::string value);
    std::string header(std::string_view name) const;
};

} // namespace http
