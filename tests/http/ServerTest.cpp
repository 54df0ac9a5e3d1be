/*
 * Runs a real server and judges it by the raw bytes it sends back and by when its connections
 * close. Each fixture test calls start(), which sets up shared routes, an admission check and any
 * routes the test adds before the server starts. Requests then go out through exchange() or
 * through connections the test holds open. Handlers run on the server's threads, so state they
 * share with a test is passed through atomics, futures or locks. The listening socket tests need
 * no fixture and check how a port is claimed, kept across servers and chosen.
 */
#include "platform/http/Server.h"

#include "platform/foundation/MutexLocker.h"
#include "platform/http/ListeningSocket.h"
#include "tests/support/RawConnection.h"

#include <atomic>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using http::ListeningSocket;
using http::Request;
using http::Response;
using http::Server;
using testsupport::RawConnection;
using namespace std::chrono_literals;

namespace {

// The upper limit for each wait on a connection, not an expected duration: a wait ends earlier
// when its text arrives or the connection closes.
constexpr auto answerTime = 5s;

// The blank line is appended right after extra, so extra must consist of whole header lines, each
// with its own CRLF. Without "Connection: close" in it, HTTP/1.1 keeps the connection open after
// the answer.
std::string get(const std::string& path, const std::string& extra = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class ServerTest : public ::testing::Test {
protected:
    // Held by pointer so that a test can destroy the server midway and look at what its clients
    // see.
    std::unique_ptr<Server> server;

    // The tests count on these numbers: a slow request must outlast 300 ms, an oversized body must
    // exceed 262144 bytes, and two blocked routes must be enough to occupy the whole handler pool.
    static Server::Options options() {
        Server::Options options;
        options.headerDeadline = 300ms;
        options.bodyLimit = 256 * 1024;
        options.handlerThreads = 2;
        options.defaultHeaders = {{"X-Default", "everywhere"}};
        return options;
    }

    // Starts a server with the echo routes and whatever else the test adds.
    void start(Server::Options givenOptions = options(), const std::function<void(Server&)>& more = {}) {
        server = std::make_unique<Server>(std::move(givenOptions));
        // matches[0] is the first captured group, not the whole match. A missing query value or
        // header adds nothing, but the separating spaces stay, so /echo/42 alone answers "42"
        // followed by two spaces.
        server->get("/echo/(\\d+)", [](const Request& request) {
            Response response;
            response.setContent(request.matches[0] + " " + request.queryValue("x") + " " +
                                    request.header("x-thing"),
                                "text/plain");
            return response;
        });
        // Answers with the target as it was sent next to the decoded capture, so one request shows
        // both forms.
        server->get("/raw/(.*)", [](const Request& request) {
            Response response;
            response.setContent(request.target + " " + request.matches[0], "text/plain");
            return response;
        });
        server->post("/size", [](const Request& request) {
            Response response;
            response.setContent(std::to_string(request.body.size()), "text/plain");
            return response;
        });
        server->get("/own-header", [](const Request&) {
            Response response;
            response.setHeader("X-Default", "mine");
            return response;
        });
        // An empty optional lets the request go on to its route; a response refuses it. No route
        // is registered for /refuse, so its 413 comes from here when the body is within the limit.
        server->admitWith([](const Request& request) -> std::optional<Response> {
            if (request.path == "/refuse")
                return Response(413);
            return std::nullopt;
        });
        // The extra routes are added before start(), while no request can be running yet.
        if (more)
            more(*server);
        auto started = server->start();
        // A failed ASSERT returns from this helper only; the calling test goes on to its next
        // statement.
        ASSERT_TRUE(started) << started.error().message;
    }

    // One request on a connection of its own; everything the server sent until it closed.
    std::string exchange(const std::string& request) {
        // The request should ask for closing or be one the server refuses. Otherwise the
        // connection is kept alive, and the wait lasts until the server drops it for sending no
        // further headers.
        RawConnection connection(server->port());
        connection.send(request);
        connection.closesWithin(answerTime);
        return connection.received();
    }
};

TEST_F(ServerTest, RoutesSeeTheRequestAndAnswersCarryTheDefaultHeaders) {
    start();
    // The expectations cover decoding as well as routing. "/echo/%34%32" has to become "/echo/42"
    // before the digits pattern is tried, while "/echo/x1" fails the pattern and still gets the
    // default header. A POST to /echo/1 finds no route because the pattern is registered for GET.
    const struct {
        std::string request;
        std::string status;
        // An empty string is found in any answer, so such a case checks the status alone. A
        // leading blank line, as in "\r\n\r\n7", pins the text to the start of the body.
        std::string contains;
    } cases[] = {
        {get("/echo/42?x=%41b", "X-Thing: header value\r\nConnection: close\r\n"), "200",
         "42 Ab header value"},
        {get("/echo/%34%32", "Connection: close\r\n"), "200", "42  "},
        {get("/echo/x1", "Connection: close\r\n"), "404", "X-Default: everywhere"},
        {get("/raw/a%20b%2Fc?x=%41", "Connection: close\r\n"), "200", "/raw/a%20b%2Fc?x=%41 a b/c"},
        {get("/own-header", "Connection: close\r\n"), "200", "X-Default: mine"},
        {"POST /echo/1 HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", "404", ""},
        {"POST /size HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", "200",
         "\r\n\r\n5"},
        {"POST /size HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
         "3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n",
         "200", "\r\n\r\n7"},
    };
    for (const auto& request : cases) {
        const std::string answer = exchange(request.request);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + request.status)) << request.request << "\n" << answer;
        EXPECT_NE(answer.find(request.contains), std::string::npos) << request.request << "\n" << answer;
        // The route's own value replaces the default for that one answer; seeing it in another
        // would mean that the shared defaults had been changed.
        if (request.contains != "X-Default: mine") {
            EXPECT_EQ(countOf(answer, "X-Default: mine"), 0u);
        }
    }
}

TEST_F(ServerTest, ARefusedRequestLeavesNothingBehindForTheNextOne) {
    start();
    // A body that holds what looks like another request: if the server read on after
    // refusing, it would answer that one too.
    const std::string smuggled = get("/echo/7");
    // Both requests declare 20 MiB, but little more than 64 KiB is sent. The 413 therefore has to
    // come without waiting for the rest of the body.
    const struct {
        std::string name;
        std::string headers;
    } cases[] = {
        {"refused by the admission", "POST /refuse HTTP/1.1\r\nHost: h\r\nContent-Length: 20971520\r\n\r\n"},
        {"longer than any body taken", "POST /size HTTP/1.1\r\nHost: h\r\nContent-Length: 20971520\r\n\r\n"},
    };
    for (const auto& request : cases) {
        RawConnection connection(server->port());
        connection.send(request.headers + smuggled + std::string(64 * 1024, 'x'));
        // Closing is the only clean end here, because the unread body bytes could not be told
        // apart from a following request.
        EXPECT_TRUE(connection.closesWithin(answerTime)) << request.name;
        EXPECT_TRUE(connection.received().starts_with("HTTP/1.1 413")) << request.name;
        // With its trailing space the text matches status lines only, so a count of one means that
        // the request inside the body got no answer.
        EXPECT_EQ(countOf(connection.received(), "HTTP/1.1 "), 1u) << request.name;

        // A new connection shows that the refusal ended one client's connection and not the
        // server's work.
        const std::string next = exchange(get("/echo/8", "Connection: close\r\n"));
        EXPECT_TRUE(next.starts_with("HTTP/1.1 200")) << request.name << ": " << next;
    }

    // A body that comes without a length and grows past the limit ends its connection.
    RawConnection chunked(server->port());
    chunked.send("POST /size HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Chunk sizes are written in hexadecimal: "10000" announces 0x10000, or 65536, bytes.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'y') + "\r\n";
    // Four chunks add up to exactly the limit of 262144 bytes and the fifth passes it, so eight
    // are more than enough. A failed send ends the loop early, since the server may already have
    // closed.
    for (int count = 0; count < 8 && chunked.send(chunk); ++count) {
    }
    EXPECT_TRUE(chunked.closesWithin(answerTime));
    // Only success is ruled out; the test does not insist that a refusal status reaches a client
    // that is still sending.
    EXPECT_EQ(chunked.received().find("HTTP/1.1 200"), std::string::npos);
}

TEST_F(ServerTest, HeadersThatDoNotArriveInTimeCloseTheConnection) {
    start();
    const std::string request = get("/echo/1");
    // Within the deadline, a request is answered; the connection then waits for the next.
    RawConnection prompt(server->port());
    prompt.send(request);
    // The body is the captured "1" and two spaces, left by the absent query value and the absent
    // header.
    EXPECT_TRUE(prompt.readUntil("1  ", answerTime).starts_with("HTTP/1.1 200"));

    RawConnection idle(server->port());
    RawConnection slow(server->port());
    // Written by the test and read by the sending thread, hence atomic.
    std::atomic<bool> slowEnded = false;
    // One byte every 100 ms: each byte is activity, but the whole request takes seconds.
    std::thread dripping([&] {
        // The request is 41 bytes long, so sending it takes about 4 seconds. The 300 ms deadline
        // passes after the first few bytes, long before the blank line that ends the headers.
        for (char byte : request) {
            if (slowEnded || !slow.send(std::string(1, byte)))
                return;
            std::this_thread::sleep_for(100ms);
        }
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(idle.closesWithin(answerTime));
    EXPECT_TRUE(slow.closesWithin(answerTime));
    // Set before the join so that the thread stops at its next byte even if no send has failed
    // yet. The join must come before slow goes out of scope, because the thread uses it by
    // reference.
    slowEnded = true;
    dripping.join();
    EXPECT_EQ(slow.received().find("HTTP/1.1 200"), std::string::npos) << slow.received();
    // The kept-alive connection that sent nothing more is let go as well.
    EXPECT_TRUE(prompt.closesWithin(answerTime));
    // Each wait may take up to answerTime by itself; this bounds all three together.
    EXPECT_LT(std::chrono::steady_clock::now() - started, answerTime);
}

TEST_F(ServerTest, ABlockedRouteHoldsUpNoOtherConnection) {
    std::promise<void> release;
    // A shared future can be waited on by several calls at once, so a single set_value lets both
    // blocked routes finish.
    std::shared_future<void> released = release.get_future().share();
    start(options(), [&](Server& server) {
        server.get("/block", [released](const Request&) {
            released.wait();
            return Response(204);
        });
    });
    RawConnection blocked(server->port());
    blocked.send(get("/block"));
    // Both handler threads busy: other requests wait for the pool, but the server reads
    // and answers what needs no route.
    RawConnection blockedToo(server->port());
    blockedToo.send(get("/block"));
    // The admission refuses this request, so its answer needs neither of the two blocked handler
    // threads.
    const std::string refused = exchange("POST /refuse HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\n");
    EXPECT_TRUE(refused.starts_with("HTTP/1.1 413")) << refused;

    std::this_thread::sleep_for(100ms);
    RawConnection waiting(server->port());
    waiting.send(get("/echo/3"));
    // Until this point the request for /echo/3 has no free thread to run on; both blocked routes
    // hold theirs until the promise is fulfilled.
    release.set_value();
    EXPECT_TRUE(waiting.readUntil("3  ", answerTime).starts_with("HTTP/1.1 200"));
    EXPECT_TRUE(blocked.readUntil("204", answerTime).starts_with("HTTP/1.1 204"));
}

// A stream over a queue the test fills.
struct Feed {
    foundation::Mutex mutex;
    std::deque<std::string> pieces VELMO_GUARDED_BY(mutex);
    // Takes effect only once the queue is empty, so pieces pushed before the end are still sent.
    bool ended VELMO_GUARDED_BY(mutex) = false;

    // Only fills the queue; a test calls wakeStreams() afterwards so that the server asks next()
    // again.
    void push(std::string piece) {
        foundation::MutexLocker lock(mutex);
        pieces.push_back(std::move(piece));
    }
    // Has three answers: a piece, an empty string when there is nothing yet, and no value when the
    // feed has ended and is drained. The empty string keeps the stream open, the missing value
    // finishes it.
    std::optional<std::string> next() {
        foundation::MutexLocker lock(mutex);
        if (pieces.empty())
            return ended ? std::nullopt : std::optional<std::string>("");
        std::string piece = std::move(pieces.front());
        pieces.pop_front();
        return piece;
    }
};

TEST_F(ServerTest, AStreamSendsEachPieceAsItComesAndKeepsAlive) {
    auto feed = std::make_shared<Feed>();
    // What only the stream holds, to see when it is let go.
    std::mutex watchedMutex;
    std::weak_ptr<int> watched;
    start(options(), [&](Server& server) {
        server.get("/stream", [&, feed](const Request&) {
            // The stream's source captures this pointer while the test keeps only a weak one, so
            // watched expires exactly when the server drops the source.
            auto held = std::make_shared<int>(0);
            {
                std::lock_guard lock(watchedMutex);
                watched = held;
            }
            Response response;
            response.setStream({[feed, held] { return feed->next(); }, ": alive\n", 150ms},
                               "text/event-stream");
            return response;
        });
    });
    // Optional so that the client can disconnect in the middle of the test.
    std::optional<RawConnection> reader(server->port());
    reader->send(get("/stream"));
    EXPECT_NE(reader->readUntil("\r\n\r\n", answerTime).find("Transfer-Encoding: chunked"),
              std::string::npos);
    for (const std::string piece : {"first piece", "second piece"}) {
        feed->push(piece);
        server->wakeStreams();
        EXPECT_NE(reader->readUntil(piece, answerTime).find(piece), std::string::npos) << reader->received();
    }
    // Nothing new: after the interval the keep-alive goes out, again and again.
    for (int round = 0; round < 2; ++round) {
        // Drops what was received so far; otherwise the second round would be satisfied by the
        // first round's keep-alive.
        reader->forget();
        EXPECT_NE(reader->readUntil(": alive\n", answerTime).find(": alive\n"), std::string::npos) << round;
    }

    // A client that leaves is found by the next keep-alive, and its stream let go.
    reader.reset();
    auto released = [&] {
        std::lock_guard lock(watchedMutex);
        return watched.expired();
    };
    const auto deadline = std::chrono::steady_clock::now() + answerTime;
    // The server notices the lost client only when it next writes, so the release is polled for
    // instead of being expected at once.
    while (!released() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(released());
}

TEST_F(ServerTest, AStreamEndsWhenItsSourceDoes) {
    auto feed = std::make_shared<Feed>();
    start(options(), [&](Server& server) {
        server.get("/stream", [feed](const Request&) {
            Response response;
            response.setStream({[feed] { return feed->next(); }, "", 5s}, "text/plain");
            return response;
        });
    });
    RawConnection reader(server->port());
    reader.send(get("/stream", "Connection: close\r\n"));
    reader.readUntil("\r\n\r\n", answerTime);
    // The piece and the end are both in place before the single wake, so the source has to be
    // asked again after "last" to find out that it is finished.
    feed->push("last");
    {
        foundation::MutexLocker lock(feed->mutex);
        feed->ended = true;
    }
    server->wakeStreams();
    EXPECT_TRUE(reader.closesWithin(answerTime));
    // The CRLF after "last" closes its chunk, and the chunk of size zero ends the whole body.
    EXPECT_TRUE(reader.received().ends_with("last\r\n0\r\n\r\n")) << reader.received();
}

TEST_F(ServerTest, StoppingEndsSleepingStreamsAndWaitsForRunningRoutes) {
    std::atomic<bool> routeFinished = false;
    start(options(), [&](Server& server) {
        server.get("/stream", [](const Request&) {
            Response response;
            // The source never has data and never ends, so nothing but the server's stop can
            // finish this stream.
            response.setStream({[] { return std::optional<std::string>(""); }, "", 5s}, "text/plain");
            return response;
        });
        server.get("/slow", [&](const Request&) {
            std::this_thread::sleep_for(200ms);
            routeFinished = true;
            return Response(204);
        });
    });
    RawConnection stream(server->port());
    stream.send(get("/stream"));
    stream.readUntil("\r\n\r\n", answerTime);
    RawConnection slow(server->port());
    slow.send(get("/slow"));
    // Gives the route time to begin, yet stays well below its 200 ms, so the server is destroyed
    // while the route is still running.
    std::this_thread::sleep_for(50ms);
    server.reset();
    // Checked right after the destruction: it holds only if the destructor waited for the route.
    EXPECT_TRUE(routeFinished);
    EXPECT_TRUE(stream.closesWithin(answerTime));
    EXPECT_TRUE(slow.closesWithin(answerTime));
}

TEST(ListeningSocketTest, AnAdoptedSocketKeepsThePortBetweenServers) {
    auto socket = ListeningSocket::bind(0);
    ASSERT_TRUE(socket) << socket.error().message;
    const int port = socket->port();
    auto serve = [&](const std::string& name) {
        Server::Options options;
        // Both servers are given the same descriptor in turn, so the first must leave it open when
        // it is destroyed.
        options.listeningSocket = socket->descriptor();
        auto server = std::make_unique<Server>(options);
        server->get("/", [name](const Request&) {
            Response response;
            response.setContent(name, "text/plain");
            return response;
        });
        // An ASSERT would not compile here, because it returns without a value and this lambda
        // returns the server.
        EXPECT_TRUE(server->start());
        EXPECT_EQ(server->port(), port);
        return server;
    };
    auto first = serve("first");
    {
        RawConnection connection(port);
        connection.send(get("/", "Connection: close\r\n"));
        EXPECT_TRUE(connection.readUntil("first", answerTime).ends_with("first"));
    }
    first.reset();

    // Between two servers the port stays taken, and a client's connection waits.
    EXPECT_FALSE(ListeningSocket::bind(port));
    RawConnection waiting(port);
    // The kernel completes connections on a listening socket before anyone accepts them, so the
    // client is connected although no server is running.
    ASSERT_TRUE(waiting.connected());
    waiting.send(get("/", "Connection: close\r\n"));
    auto second = serve("second");
    EXPECT_TRUE(waiting.readUntil("second", answerTime).ends_with("second")) << waiting.received();
}

TEST(ListeningSocketTest, APortIsNeverShared) {
    auto socket = ListeningSocket::bind(0);
    ASSERT_TRUE(socket) << socket.error().message;
    EXPECT_EQ(ListeningSocket::bind(socket->port()).error().kind, foundation::Error::Kind::Refused);
    // Not even with SO_REUSEPORT, which lets two sockets that both ask for it share one.
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(other, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(socket->port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Both sockets must set SO_REUSEPORT to share a port, so the bind fails although this one asks
    // for it.
    EXPECT_NE(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(other);
}

TEST(ListeningSocketTest, TheDefaultPortLiesOutsideTheEphemeralRange) {
    // A made-up range keeps the result independent of the machine's settings: 20050 lies inside
    // it, so the port has to come out as 20101 or higher.
    const ListeningSocket::PortRange range{20000, 20100};
    auto inside = ListeningSocket::bindOutsideRange(20050, range);
    ASSERT_TRUE(inside) << inside.error().message;
    EXPECT_GT(inside->port(), range.high);
    // A taken port moves on to the next free one.
    auto next = ListeningSocket::bindOutsideRange(inside->port(), range);
    ASSERT_TRUE(next) << next.error().message;
    // If the first call got 20101, this one has to move up to 20102 or beyond.
    EXPECT_GT(next->port(), inside->port());
    EXPECT_FALSE(range.contains(next->port()));

    auto preferred = ListeningSocket::bindDefault();
    ASSERT_TRUE(preferred) << preferred.error().message;
    // Here the range is the machine's own, not the made-up one above.
    EXPECT_FALSE(ListeningSocket::ephemeralPorts().contains(preferred->port()));
}

} // namespace
