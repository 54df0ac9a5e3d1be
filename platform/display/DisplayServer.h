#pragma once

// The web display's HTTP server: the page, its event stream of screen descriptions and
// inspector events, and the input, image, download and upload endpoints. It listens on
// 127.0.0.1 only, checks the Host header, requires the per-boot token on every request
// but those for the page's own files (which hold no device data), takes writes only from its own page, caps
// request bodies, and never waits on the main thread without a time-out. Slow or idle connections hold up
// nobody: the server is event-driven, and headers must arrive within two seconds (see
// platform/http/Server.h). Start and destroy it on the main thread; its HTTP threads reach UIKit only through
// the main run loop.
//
//   GET  /, /app.js, /app.css, the page's other modules     (no token needed)
//   GET  /events          server-sent events: "screen" (a description), "inspector"
//   GET  /screen          the current screen description
//   POST /input           {"action": ..., "id" | "text": ..., "value": ..., "screen": N}
//   GET  /image/<id>, /font/<id>, /download/<n>, /inspector?since=<sequence>
//   POST /upload          the picked document's bytes (header X-File-Name for its extension)
//
// The token comes only as "Authorization: Bearer T", from the page and from programs
// alike; no cookie is set or read, and no query carries it.

#include "platform/display/Display.h"
#include "platform/display/InspectorSource.h"
#include "platform/foundation/Result.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace display {

class DisplayServer {
public:
    struct Options {
        // The per-boot token, given by whoever starts the display (see RequestGuard).
        std::string token;
        // A socket that already listens on 127.0.0.1 (the launcher's, kept across the
        // Settings host's restarts); -1: bind `port` (0: any free one). A port another
        // server holds is refused, never shared.
        int listeningSocket = -1;
        int port = 0;
        std::function<bool(const std::string& language)> changeLanguage;
        std::string uploadFolder = Display::Options().uploadFolder;
        // How long an HTTP thread waits for the main thread before answering 503.
        std::chrono::milliseconds mainThreadTimeout{3000};
        // The same for an input, which may start what blocks the main thread by design (a
        // download, up to 30 s): it is done once it has run, so its answer waits that long.
        std::chrono::milliseconds inputTimeout{35000};
        // Threads that run the requests (most wait on the main thread); connections, idle
        // or slow ones included, take none.
        unsigned handlerThreads = 8;
        int maximumStreams = 8;
        // An idle stream sends a comment this often, which also finds clients that left.
        std::chrono::milliseconds heartbeat{5000};
        // Where the inspector's events come from; this process's Recorder when null.
        std::shared_ptr<InspectorSource> inspectorSource;
        // The host's own tools for the page, at POST /tool/<name> with a JSON body and a
        // JSON answer (an error becomes its status and message). Called on an HTTP thread:
        // a tool that needs the main thread posts to it and waits with a time-out.
        using Tool = std::function<foundation::Result<nlohmann::json>(const nlohmann::json& request)>;
        std::map<std::string, Tool> tools;
    };

    static foundation::Result<std::unique_ptr<DisplayServer>> start(Options options);
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT/#token=T": the address to open the display at. The fragment
    // never reaches a server; the page sends the token as a bearer header.
    std::string address() const;
    Display& display();

private:
    struct Implementation;
    explicit DisplayServer(std::unique_ptr<Implementation> implementation);

    std::unique_ptr<Implementation> implementation_;
};

} // namespace display
