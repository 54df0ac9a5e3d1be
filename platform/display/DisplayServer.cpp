/*
 * Serves the display over HTTP: page files, the screen, events, inputs, transfers, the inspector
 * and tools. Requests first pass admit, then reach a handler on the server's threads. Work that
 * needs the Display is posted to the main run loop through onMain, and the handler waits a limited
 * time for the result. Event streams read from the feed, which the Display and the Inspector are
 * both given, and each stream remembers how far it has got. Start builds the parts in order and
 * listens last; the destructor first cuts off the main-thread tasks.
 */
#include "platform/display/DisplayServer.h"

#include "platform/display/Inspector.h"
#include "platform/display/JsonText.h"
#include "platform/display/RequestGuard.h"
#include "platform/display/ScreenFeed.h"
#include "platform/display/WebAssets.h"
#include "platform/foundation/Assert.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/ListeningSocket.h"
#include "platform/http/Server.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <future>
#include <limits>
#include <nlohmann/json.hpp>

using foundation::Error;
using foundation::Result;
using http::Request;
using http::Response;
using nlohmann::json;

namespace display {

namespace {

// Scripts, styles and connections are limited to the server's own origin, and inline scripts do
// not run. The page cannot be framed or send forms.
constexpr const char* contentSecurityPolicy =
    "default-src 'self'; img-src 'self' data: blob:; font-src 'self'; style-src 'self'; "
    "script-src 'self'; connect-src 'self'; frame-ancestors 'none'; "
    "base-uri 'none'; form-action 'none'";

http::Fields securityHeaders() {
    return {
        {"Content-Security-Policy", contentSecurityPolicy},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cross-Origin-Opener-Policy", "same-origin"},
        {"Cross-Origin-Resource-Policy", "same-origin"},
        {"Cache-Control", "no-store"},
    };
}

Response answer(int status, const json& body) {
    Response response(status);
    response.setContent(jsonText(body), "application/json");
    return response;
}

Response answerError(int status, const std::string& message) {
    return answer(status, {{"error", message}});
}

// Turns a device error into an HTTP status: a refused input becomes 409, a missing file 404. Kinds
// not listed here, such as Unreadable or Io, end as 500.
int statusOf(const Error& error) {
    switch (error.kind) {
    case Error::Kind::Invalid:
        return 400;
    case Error::Kind::Missing:
        return 404;
    case Error::Kind::Refused:
        return 409;
    case Error::Kind::TooLarge:
        return 413;
    case Error::Kind::Timeout:
        return 503;
    default:
        break;
    }
    return 500;
}

// The whole text has to be the number: "12" gives 12, while "", "12a", "-1" and a value beyond 64
// bits give none.
std::optional<std::uint64_t> numberIn(const std::string& text) {
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

} // namespace

// Holds all the server's state. Members are destroyed in reverse order, so the feed is declared
// before the Display that keeps a reference to it.
struct DisplayServer::Implementation {
    // What the main-thread tasks reach; cleared on the main thread when the server goes,
    // so a task that runs after that does nothing.
    struct MainState {
        Display* display = nullptr;
    };

    Options options;
    ScreenFeed feed;
    std::unique_ptr<Display> display;
    std::unique_ptr<Inspector> inspector;
    // Shared with every posted task, so a task that runs after this object is gone can still look
    // here and find no display.
    std::shared_ptr<MainState> mainState = std::make_shared<MainState>();
    // Set only when listen had to bind a port itself; otherwise the socket given in the options is
    // used and this stays empty.
    std::optional<http::ListeningSocket> ownSocket;
    std::unique_ptr<http::Server> server;
    std::unique_ptr<RequestGuard> guard;
    // Raised by events and lowered by each EventStream's destructor, from whichever threads those
    // run on, hence atomic.
    std::atomic<int> openStreams{0};

    explicit Implementation(Options givenOptions) : options(std::move(givenOptions)) {}

    ~Implementation() {
        // Cleared first, so that tasks still waiting in the run loop no longer reach the Display.
        // Closing the feed before the server goes lets open streams see the end in nextEvents.
        mainState->display = nullptr;
        inspector.reset();
        feed.close();
        server.reset();
        feed.setListener(nullptr);
    }

    template <typename T> std::optional<T> onMain(std::function<T(Display&)> work) {
        return onMain<T>(std::move(work), options.mainThreadTimeout);
    }

    // Runs work on the main thread and waits for its result, at most the time-out.
    template <typename T>
    std::optional<T> onMain(std::function<T(Display&)> work, std::chrono::milliseconds timeout) {
        // The promise is shared because the task can outlive the wait: after a time-out the caller
        // is gone, but the task still runs later and needs somewhere to put its value.
        auto promise = std::make_shared<std::promise<std::optional<T>>>();
        auto result = promise->get_future();
        foundation::RunLoop::main().post([promise, work = std::move(work), state = mainState] {
            // Runs on the main thread, the same one that clears the pointer, so the display cannot
            // vanish between the test and the work.
            promise->set_value(state->display != nullptr ? std::optional<T>(work(*state->display))
                                                         : std::nullopt);
        });
        // A time-out and a display that is gone look the same to the caller: no value, which the
        // handlers answer with 503. The work is not cancelled, so an input answered this way may
        // still take effect.
        if (result.wait_for(timeout) != std::future_status::ready) {
            return std::nullopt;
        }
        return result.get();
    }

    Result<void> listen() {
        int listening = options.listeningSocket;
        // A negative descriptor means that no socket was handed over.
        if (listening < 0) {
            auto bound = http::ListeningSocket::bind(options.port);
            if (!bound) {
                return bound.error();
            }
            ownSocket.emplace(std::move(*bound));
            listening = ownSocket->descriptor();
        }
        // Made before the server starts, since it sees every request.
        guard = std::make_unique<RequestGuard>(options.token, http::ListeningSocket::portOf(listening));
        http::Server::Options serverOptions;
        serverOptions.listeningSocket = listening;
        serverOptions.handlerThreads = options.handlerThreads;
        // The server has one limit for all bodies, so it is the one for uploads; admitWrite holds
        // each path to its own limit.
        serverOptions.bodyLimit = RequestGuard::uploadBodyLimit;
        serverOptions.defaultHeaders = securityHeaders();
        server = std::make_unique<http::Server>(std::move(serverOptions));
        route();
        if (auto started = server->start(); !started) {
            return started.error();
        }
        // Set once the server runs, so that new events in the feed wake the streams waiting for
        // them. The raw pointer is valid only as long as the server is.
        feed.setListener([server = server.get()] { server->wakeStreams(); });
        return {};
    }

    void route() {
        server->admitWith([this](const Request& request) { return admit(request); });
        server->otherwise([](const Request&) { return answerError(404, "not found"); });
        // Each embedded file gets a route of its own, so a path from a request is never used to
        // look for files on disk.
        for (std::size_t index = 0; index < embeddedWebFileCount; ++index) {
            servePageFile(embeddedWebFiles[index].path);
        }
        servePageFile("/");
        server->get("/screen", [this](const Request&) { return screen(); });
        server->get("/events", [this](const Request&) { return events(); });
        server->get("/inspector", [this](const Request& request) { return inspectorEvents(request); });
        server->post("/inspector/clear", [this](const Request&) {
            inspector->clear();
            return answer(200, {{"ok", true}});
        });
        // The pattern's limit keeps numbers in range: the largest with 19 digits,
        // 9999999999999999999, still fits in 64 unsigned bits.
        server->get(R"(/inspector/file/(\d{1,19})/(before|after))",
                    [this](const Request& request) { return fileVersion(request); });
        server->get(R"(/inspector/diff/(\d{1,19}))",
                    [this](const Request& request) { return fileDiff(request); });
        server->post(R"(/tool/([a-z-]{1,32}))", [this](const Request& request) { return tool(request); });
        server->post("/input", [this](const Request& request) { return input(request); });
        server->get(R"(/image/(\d{1,19}))", [this](const Request& request) { return image(request); });
        server->get(R"(/font/(\d{1,19}))", [this](const Request& request) { return font(request); });
        server->get(R"(/download/(\d{1,9}))", [this](const Request& request) { return download(request); });
        server->post("/upload", [this](const Request& request) { return upload(request); });
    }

    // The checks every request passes before its handler runs (and before its body is
    // read), on the server's thread: an answer when the request is refused here.
    std::optional<Response> admit(const Request& request) {
        // The host is checked before everything else, page files included, so a foreign name
        // pointed at this machine gets nothing.
        if (!guard->isAllowedHost(request.header("Host"))) {
            return answerError(421, "this server answers only to its own address");
        }
        // The page's own files hold no device data: the page loads without the token and
        // then asks for everything else with it.
        if (request.method == "GET" && WebAssets::find(request.path) != nullptr) {
            return std::nullopt;
        }
        const auto credential = guard->credential(request.header("Authorization"));
        if (credential == RequestGuard::Credential::None) {
            return answerError(401, "open the address with its token");
        }
        if (credential == RequestGuard::Credential::Wrong) {
            return answerError(403, "wrong token");
        }
        // Writes have to pass further checks on top of the token.
        if (request.method == "POST") {
            if (auto refusal = admitWrite(request)) {
                return refusal;
            }
        }
        return std::nullopt;
    }

    std::optional<Response> admitWrite(const Request& request) {
        if (!guard->isSameOriginWrite(request.header("Origin"), request.header("Sec-Fetch-Site"))) {
            return answerError(403, "writes come only from the display's own page");
        }
        // The length must be known before the body is read, so a chunked body, which does not
        // announce its size, is turned away.
        if (request.hasHeader("Transfer-Encoding") || !request.hasHeader("Content-Length")) {
            return answerError(411, "a write needs a Content-Length");
        }
        const auto length = numberIn(request.header("Content-Length"));
        // A length that is not a plain number gets the same answer as one over the path's limit.
        if (!length || *length > RequestGuard::bodyLimit(request.path)) {
            return answerError(413, "the request is too large");
        }
        return std::nullopt;
    }

    void servePageFile(const std::string& path) {
        // The path is copied into the handler, since the reference passed in may be gone when a
        // request comes.
        server->get(path, [path](const Request&) {
            const WebAsset* asset = WebAssets::find(path);
            if (asset == nullptr) {
                return answerError(404, "no such file");
            }
            Response response;
            response.setContent(std::string(asset->bytes), asset->contentType);
            return response;
        });
    }

    Response screen() {
        // The text is made on the main thread, so the handler's thread never touches the
        // description itself.
        auto text = onMain<std::string>([](Display& display) { return jsonText(display.current().json()); });
        if (!text) {
            return answerError(503, "the device does not answer");
        }
        Response response;
        response.setContent(std::move(*text), "application/json");
        return response;
    }

    Response input(const Request& request) {
        // Tests the beginning only: "application/json; charset=utf-8" passes and "text/plain" does
        // not.
        if (request.header("Content-Type").rfind("application/json", 0) != 0) {
            return answerError(415, "input is JSON");
        }
        // Parsed on the server's thread, so malformed input is answered without troubling the main
        // thread.
        auto command = InputCommand::parse(request.body);
        if (!command) {
            return answerError(400, command.error().message);
        }
        // The result has two layers: the outer is empty when the main thread gave no answer in
        // time, the inner holds the display's own error. Inputs have a time-out of their own.
        auto result = onMain<Result<std::uint64_t>>(
            [command = std::move(*command)](Display& display) { return display.perform(command); },
            options.inputTimeout);
        if (!result) {
            return answerError(503, "the device does not answer");
        }
        if (!*result) {
            return answerError(statusOf(result->error()), result->error().message);
        }
        // Tells the page which screen version came out of the input.
        return answer(200, {{"ok", true}, {"screen", result->value()}});
    }

    Response image(const Request& request) {
        return serveByIdentifier(request, &Display::image, "no such image");
    }

    Response font(const Request& request) {
        return serveByIdentifier(request, &Display::font, "no such font");
    }

    // An image or a font by the identifier in the path.
    Response serveByIdentifier(const Request& request,
                               std::optional<Display::File> (Display::*find)(std::uint64_t),
                               const std::string& missing) {
        const auto identifier = numberIn(request.matches[0]);
        auto file = onMain<std::optional<Display::File>>([identifier, find](Display& display) {
            return identifier ? (display.*find)(*identifier) : std::nullopt;
        });
        // No outer value means no answer from the main thread, 503; an empty inner one means that
        // nothing has this number, 404.
        if (!file || !*file) {
            return answerError(file ? 404 : 503, file ? missing : "the device does not answer");
        }
        Response response;
        // An identifier is never reused, so the bytes behind it never change.
        response.setHeader("Cache-Control", "private, max-age=86400, immutable");
        response.setContent(std::move((*file)->bytes), (*file)->contentType);
        return response;
    }

    Response download(const Request& request) {
        const auto index = numberIn(request.matches[0]);
        // The index can be used without a test because the route lets through one to nine digits
        // only, which always fit.
        auto file =
            onMain<Result<Display::File>>([index](Display& display) { return display.download(*index); });
        if (!file) {
            return answerError(503, "the device does not answer");
        }
        if (!*file) {
            return answerError(statusOf(file->error()), file->error().message);
        }
        Response response;
        response.setHeader("Content-Disposition", attachment((*file)->name));
        response.setContent(std::move((*file)->bytes), (*file)->contentType);
        return response;
    }

    // The file name as a header carries it: plain ASCII for old clients, the exact name
    // percent-encoded for the others.
    static std::string attachment(const std::string& name) {
        std::string plain;
        std::string encoded;
        // Works byte by byte. "My é.txt" holds é as the bytes C3 A9, so the plain name is
        // "My___.txt" and the encoded one "My%20%C3%A9.txt". Quotes and line breaks are replaced
        // in both, so a name cannot end the header early. The unsigned type keeps bytes above 127
        // valid for isalnum and two digits long in hex.
        for (const unsigned char character : name) {
            const bool safe =
                std::isalnum(character) || character == '.' || character == '-' || character == '_';
            plain += safe ? static_cast<char>(character) : '_';
            if (safe) {
                encoded += static_cast<char>(character);
            } else {
                char escape[4];
                std::snprintf(escape, sizeof escape, "%%%02X", character);
                encoded += escape;
            }
        }
        return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
    }

    Response upload(const Request& request) {
        // Name and body are copied into the task, since it may run after this request has timed
        // out. The header's name lends the stored file its extension and nothing more.
        auto path =
            onMain<Result<std::string>>([name = request.header("X-File-Name"), bytes = request.body](
                                            Display& display) { return display.upload(name, bytes); });
        if (!path) {
            return answerError(503, "the device does not answer");
        }
        if (!*path) {
            return answerError(statusOf(path->error()), path->error().message);
        }
        return answer(200, {{"ok", true}, {"path", path->value()}});
    }

    // The bytes a journaled write replaced or wrote, as the file was.
    Response fileVersion(const Request& request) {
        // The inspector is asked directly on the server's thread, without a turn of the main run
        // loop.
        const auto sequence = numberIn(request.matches[0]);
        auto bytes =
            sequence ? inspector->fileVersion(*sequence, request.matches[1] == "after") : std::nullopt;
        if (!bytes) {
            return answerError(404, "that version of the file is not kept");
        }
        Response response;
        response.setHeader("Content-Disposition",
                           attachment("write-" + request.matches[0] + "-" + request.matches[1] + ".plist"));
        response.setContent(std::move(*bytes), "application/octet-stream");
        return response;
    }

    // Both versions of a write as property-list text (XML, keys in order, every value with
    // its type), for the page to set side by side; null for a version not kept, and the
    // bytes as they are when they are no property list.
    Response fileDiff(const Request& request) {
        const auto sequence = numberIn(request.matches[0]);
        json out = json::object();
        for (const bool after : {false, true}) {
            auto bytes = sequence ? inspector->fileVersion(*sequence, after) : std::nullopt;
            json text = nullptr;
            if (bytes) {
                // The error made here is never shown; it only gives both branches one type, so
                // that bytes which do not parse or serialize fall back to being sent as they are.
                auto parsed = foundation::PropertyList::parse(*bytes);
                auto xml = parsed ? foundation::PropertyList::serializeXML(*parsed)
                                  : Result<std::string>(Error{Error::Kind::Unreadable, ""});
                text = xml ? *xml : *bytes;
            }
            out[after ? "after" : "before"] = text;
        }
        return answer(200, out);
    }

    Response tool(const Request& request) {
        auto found = options.tools.find(request.matches[0]);
        if (found == options.tools.end()) {
            return answerError(404, "no such tool");
        }
        if (request.header("Content-Type").rfind("application/json", 0) != 0) {
            return answerError(415, "a tool takes JSON");
        }
        // Parsing without exceptions gives a discarded value for malformed text. That is not an
        // object, so it gets the same 400 as an array or a number.
        json body = json::parse(request.body, nullptr, false);
        if (!body.is_object()) {
            return answerError(400, "a tool takes a JSON object");
        }
        // A tool runs right here on the server's thread; one that needs main-thread state has to
        // get there by itself.
        auto result = found->second(body);
        if (!result) {
            return answerError(statusOf(result.error()), result.error().message);
        }
        return answer(200, *result);
    }

    Response inspectorEvents(const Request& request) {
        // A missing or malformed "since" counts as 0, which asks from the beginning of what the
        // feed keeps.
        const auto since = numberIn(request.queryValue("since")).value_or(0);
        // The highest possible version leaves no newer screen to ask for, since only the
        // inspector's events are wanted here.
        const auto update = feed.latest(std::numeric_limits<std::uint64_t>::max(), since);
        std::string body = "[";
        for (const auto& event : update.inspector) {
            // The events are JSON text already and are joined as they are; a length above 1 means
            // that something follows the bracket, so a comma is due.
            body += (body.size() > 1 ? "," : "") + *event.json;
        }
        Response response;
        response.setContent(body + "]", "application/json");
        return response;
    }

    // One open stream: what it has sent, and its place among the streams allowed.
    struct EventStream {
        // Refers to the counter in Implementation, which therefore has to outlive every stream.
        std::atomic<int>& open;
        std::uint64_t version = 0;
        std::uint64_t sequence = 0;
        bool started = false;
        explicit EventStream(std::atomic<int>& count) : open(count) {}
        ~EventStream() { open.fetch_sub(1); }
        EventStream(const EventStream&) = delete;
        EventStream& operator=(const EventStream&) = delete;
    };

    Response events() {
        // Counting before testing keeps two requests from both taking the last place. With a
        // maximum of 4 and 4 open, the next one sees 4, takes its count back and is refused.
        if (openStreams.fetch_add(1) >= options.maximumStreams) {
            openStreams.fetch_sub(1);
            return answerError(503, "too many open event streams");
        }
        // The callback shares ownership, so the place is given back when the last copy of the
        // callback goes, however the stream ended.
        auto stream = std::make_shared<EventStream>(openStreams);
        http::Response::Stream source;
        source.next = [this, stream]() -> std::optional<std::string> { return nextEvents(*stream); };
        // A line that starts with a colon is a comment in an event stream: it keeps the connection
        // busy and the page never sees it.
        source.keepAlive = ": still here\n\n";
        source.keepAliveInterval = options.heartbeat;
        Response response;
        response.setStream(std::move(source), "text/event-stream");
        return response;
    }

    // The events a stream has not sent yet; "" when there are none.
    std::optional<std::string> nextEvents(EventStream& stream) {
        // Asks only for what lies beyond this stream's marks. A new stream has both at 0, so it
        // gets the current screen first.
        const auto update = feed.latest(stream.version, stream.sequence);
        if (update.closed) {
            // No value ends the stream, unlike the empty text, which keeps it open.
            return std::nullopt;
        }
        // A stream that drops is tried again after a second (a respring restarts the server).
        std::string chunk = stream.started ? "" : "retry: 1000\n\n";
        stream.started = true;
        if (update.screen) {
            // A blank line ends an event, so the JSON must not hold raw line breaks.
            chunk += "event: screen\ndata: " + *update.screen + "\n\n";
            stream.version = update.version;
        }
        for (const auto& event : update.inspector) {
            chunk += "event: inspector\ndata: " + *event.json + "\n\n";
            // The mark moves with each event, so the next call goes on after the last one sent.
            stream.sequence = event.sequence;
        }
        return chunk;
    }
};

Result<std::unique_ptr<DisplayServer>> DisplayServer::start(Options options) {
    VELMO_ASSERT_MAIN_THREAD();
    // Checked before anything is built, so a bad token opens no socket.
    if (!RequestGuard::isAcceptableToken(options.token)) {
        return Error{Error::Kind::Invalid,
                     "the display's token must be 16 to 256 letters, digits, '-' or '_'"};
    }
    auto implementation = std::make_unique<Implementation>(std::move(options));
    Display::Options displayOptions;
    // Read from the implementation, because the options were moved into it above.
    displayOptions.changeLanguage = implementation->options.changeLanguage;
    displayOptions.uploadFolder = implementation->options.uploadFolder;
    implementation->display = std::make_unique<Display>(implementation->feed, std::move(displayOptions));
    // Has to be set before listening begins; until then onMain would answer every request as if
    // the display were gone.
    implementation->mainState->display = implementation->display.get();
    implementation->inspector = std::make_unique<Inspector>(
        implementation->feed, implementation->options.token, implementation->options.inspectorSource);
    // Comes last, since requests can arrive as soon as this succeeds and the handlers use the
    // display and the inspector. On failure the implementation's destructor takes down what was
    // built.
    if (auto listening = implementation->listen(); !listening) {
        return listening.error();
    }
    return std::unique_ptr<DisplayServer>(new DisplayServer(std::move(implementation)));
}

DisplayServer::DisplayServer(std::unique_ptr<Implementation> implementation)
    : implementation_(std::move(implementation)) {}

DisplayServer::~DisplayServer() {
    // The implementation goes after this body, on the same thread, as its clearing of the
    // main-thread state requires.
    VELMO_ASSERT_MAIN_THREAD();
}

int DisplayServer::port() const {
    // Asks the server rather than the options, which may not name the port that is really in use.
    return implementation_->server->port();
}

std::string DisplayServer::address() const {
    // The token stands in the fragment, which a browser keeps to itself, so loading the page does
    // not send it; requests carry it in the Authorization header.
    return "http://127.0.0.1:" + std::to_string(port()) + "/#token=" + implementation_->options.token;
}

Display& DisplayServer::display() {
    return *implementation_->display;
}

} // namespace display
