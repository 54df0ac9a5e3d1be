/*
 * Serves HTTP by passing requests between threads. libmicrohttpd's thread gathers headers and body
 * into an Exchange, suspends the connection and queues a job; a handler thread runs the route,
 * stores the response and resumes the connection, after which onRequest() is called again and
 * sends it. Streams are pulled through fill(), which suspends the connection when there is nothing
 * to send until wakeStreams(), the watchdog or stop() resumes it. One mutex guards connections,
 * deadlines and sleeping streams, another the job queue. On shutdown, suspended connections are
 * resumed and the other threads joined before the daemon stops.
 */
#include "platform/http/Server.h"

#include "platform/foundation/MutexLocker.h"
#include "platform/http/ListeningSocket.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <microhttpd.h>
#include <regex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace http {

using foundation::Error;
using foundation::Result;

namespace {

using Clock = std::chrono::steady_clock;

// The most a stream hands libmicrohttpd at once.
constexpr std::size_t streamBlockSize = 64 * 1024;
// Descriptors the process keeps for everything but this server's connections.
constexpr rlim_t otherDescriptors = 256;

// Raises the soft limit on open descriptors to what the connections need, as far as the
// hard limit lets it; the result is how many connections fit.
unsigned allowConnections(unsigned wanted) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    const rlim_t needed = wanted + otherDescriptors;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
        // For 4096 connections the need is 4352: a soft limit of 1024 under a hard one of 524288
        // becomes 4352, and all 4096 fit. The limit is read back afterwards because setrlimit()
        // may fail and leave the old one in force.
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed)
        return wanted;
    // Short of the need, the reserve is still set aside: a limit of 4096 leaves 3840 connections.
    // At 512 or below the reserve would take half or more, so the limit is halved instead: 400
    // gives 200.
    return limit.rlim_cur > 2 * otherDescriptors ? static_cast<unsigned>(limit.rlim_cur - otherDescriptors)
                                                 : static_cast<unsigned>(limit.rlim_cur / 2);
}

// Called once per header or query argument, in order, so repeated names are all kept. An argument
// without a value comes as null and is stored as "". MHD_YES asks for the next one.
MHD_Result collectField(void* fields, MHD_ValueKind, const char* key, const char* value) {
    static_cast<Fields*>(fields)->emplace_back(key, value != nullptr ? value : "");
    return MHD_YES;
}

// Text that does not start with a digit, or a number beyond 64 bits, counts as no declared length.
// begin() then lets the request through, and onRequest() checks the size as the body arrives.
std::optional<std::uint64_t> declaredLength(const Request& request) {
    const std::string* text = findField(request.headers, "Content-Length");
    std::uint64_t length = 0;
    if (text == nullptr ||
        std::from_chars(text->data(), text->data() + text->size(), length).ec != std::errc())
        return std::nullopt;
    return length;
}

void deleteBody(void* body) {
    delete static_cast<std::string*>(body);
}

struct Route {
    std::string method;
    std::regex pattern;
    Server::Handler handler;
};

} // namespace

struct Server::Implementation {
    // A connection, from its opening to its end.
    struct Connection {
        // Never reused, so a deadline left over from a closed connection finds nothing instead of
        // a newer connection.
        std::uint64_t id = 0;
        int descriptor = -1;
        // When the next request's headers are due; none while a request is in.
        std::optional<Clock::time_point> headersDue;
        // The target of the request being read, as it came.
        std::string target;
    };
    // A request, from its headers to the end of its answer.
    struct Exchange {
        // An Exchange stays at one address from begin() to onCompleted(): the queued job, the
        // sleeping list and the stream callback all hold pointers or references to it.
        Implementation* server = nullptr;
        MHD_Connection* connection = nullptr;
        Request request;
        // Points into the routes or at the fallback, so neither may change while requests are
        // served. Stays null when begin() has already refused the request.
        const Handler* handler = nullptr;
        // Once set, the answer to queue.
        std::optional<Response> response;
        // What a stream gave that libmicrohttpd has not taken yet.
        std::string pending;
        // Equal to the size of the pending bytes when all are taken, as it is at the start; fill()
        // then asks the source for more.
        std::size_t pendingTaken = 0;
        // Set when the answer is queued and whenever stream bytes are handed over. Keep-alives are
        // counted from here.
        Clock::time_point lastSent;
    };

    Options options;
    std::optional<ListeningSocket> ownSocket;
    int port = 0;
    std::vector<Route> routes;
    Handler fallback = [](const Request&) { return Response(404); };
    Admission admission;
    MHD_Daemon* daemon = nullptr;

    // Also held while a sleeping stream is suspended or resumed, so being in the list and being
    // suspended change together.
    foundation::Mutex mutex;
    bool stopping VELMO_GUARDED_BY(mutex) = false;
    std::unordered_map<std::uint64_t, Connection*> connections VELMO_GUARDED_BY(mutex);
    std::uint64_t nextConnection VELMO_GUARDED_BY(mutex) = 1;
    // In the order they fall due, since every deadline is the same time from now.
    std::deque<std::pair<Clock::time_point, std::uint64_t>> headerDeadlines VELMO_GUARDED_BY(mutex);
    // Streams that found nothing to send. A wake-up counts up the generation, so a stream
    // that found nothing just before one does not sleep through it.
    std::vector<Exchange*> sleepingStreams VELMO_GUARDED_BY(mutex);
    std::uint64_t wakeGeneration VELMO_GUARDED_BY(mutex) = 0;
    std::condition_variable watchdogWake;
    std::thread watchdog;

    // Never taken while the other mutex is held, nor the other way round, so the two cannot
    // deadlock.
    foundation::Mutex jobsMutex;
    std::condition_variable jobsChanged;
    std::deque<std::function<void()>> jobs VELMO_GUARDED_BY(jobsMutex);
    bool jobsClosed VELMO_GUARDED_BY(jobsMutex) = false;
    std::vector<std::thread> handlerThreads;

    explicit Implementation(Options givenOptions) : options(std::move(givenOptions)) {}

    ~Implementation() { stop(); }

    Result<void> start() {
        auto adopted = adoptListeningSocket();
        if (!adopted)
            return adopted.error();
        const int listening = *adopted;
        // The handler threads and the watchdog start before the daemon, which may call back as
        // soon as it runs. A setting of 0 still gives one handler thread; without any, suspended
        // requests would never be resumed.
        for (unsigned index = 0; index < std::max(1u, options.handlerThreads); ++index)
            handlerThreads.emplace_back([this] { runJobs(); });
        watchdog = std::thread([this] { watch(); });
        daemon = MHD_start_daemon(
            MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &onRequest, this,
            MHD_OPTION_LISTEN_SOCKET, listening, MHD_OPTION_CONNECTION_LIMIT,
            allowConnections(options.connectionLimit), MHD_OPTION_CONNECTION_TIMEOUT,
            static_cast<unsigned>(options.idleTimeout.count()), MHD_OPTION_NOTIFY_COMPLETED, &onCompleted,
            this, MHD_OPTION_NOTIFY_CONNECTION, &onConnection, this, MHD_OPTION_URI_LOG_CALLBACK, &onTarget,
            this, MHD_OPTION_END);
        // The daemon did not take over the copied descriptor, so it is closed here. The threads
        // already started keep waiting until stop() joins them.
        if (daemon == nullptr) {
            ::close(listening);
            return Error{Error::Kind::Io, "cannot start the HTTP server on port " + std::to_string(port)};
        }
        return {};
    }

    // The descriptor libmicrohttpd serves on (and closes when it stops): a copy of the
    // given socket, or of one bound here.
    Result<int> adoptListeningSocket() {
        int source = options.listeningSocket;
        if (source < 0) {
            auto bound = ListeningSocket::bind(options.port);
            if (!bound)
                return bound.error();
            ownSocket.emplace(std::move(*bound));
            source = ownSocket->descriptor();
        }
        // The copy refers to the same listening socket, so closing it leaves the caller's
        // descriptor, or the one in ownSocket, open. Close-on-exec keeps it out of programs the
        // process starts.
        const int copy = ::fcntl(source, F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return Error{Error::Kind::Io,
                         std::string("cannot use the listening socket: ") + std::strerror(errno)};
        // Asked of the socket itself, because the configured port may be 0 or may not describe a
        // socket that was handed in.
        port = ListeningSocket::portOf(copy);
        if (port == 0) {
            ::close(copy);
            return Error{Error::Kind::Invalid, "the given descriptor is not a socket bound to a port"};
        }
        return copy;
    }

    // The order matters. The flag keeps fill() from suspending again, then the watchdog ends, then
    // the handler threads work off the queue, resuming each waiting connection. Only then may the
    // daemon stop, since libmicrohttpd requires that no connection is still suspended. A route
    // already running is waited for, not interrupted.
    void stop() {
        {
            // Once stopping, nothing is suspended again, so every connection is live
            // when libmicrohttpd closes them all.
            foundation::MutexLocker lock(mutex);
            stopping = true;
            for (Exchange* stream : sleepingStreams)
                MHD_resume_connection(stream->connection);
            sleepingStreams.clear();
        }
        watchdogWake.notify_all();
        if (watchdog.joinable())
            watchdog.join();
        {
            foundation::MutexLocker lock(jobsMutex);
            // From here submit() refuses, and handle() answers 503 and resumes the connection
            // itself, so a request completed this late is not left suspended.
            jobsClosed = true;
        }
        jobsChanged.notify_all();
        for (std::thread& thread : handlerThreads)
            thread.join();
        handlerThreads.clear();
        if (daemon != nullptr)
            MHD_stop_daemon(daemon);
        daemon = nullptr;
    }

    // libmicrohttpd's callbacks, all on its thread.

    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* upload, size_t* uploadSize, void** context) {
        // Called several times per request: first with the headers, then for each piece of body,
        // then with no upload data once the body is complete. After handle() has suspended and a
        // job has resumed the connection, the call with no data comes again, and now finds a
        // response.
        auto& server = *static_cast<Implementation*>(self);
        auto* exchange = static_cast<Exchange*>(*context);
        if (exchange == nullptr) {
            *context = exchange = server.begin(connection, url, method);
            // Queuing here, before the body is read, is what refuses a request early; otherwise
            // MHD_YES lets the body come in.
            return exchange->response ? server.queue(*exchange) : MHD_YES;
        }
        if (*uploadSize != 0) {
            // A body that came without a length, and is longer than any we take.
            if (exchange->request.body.size() + *uploadSize > server.options.bodyLimit)
                return MHD_NO;
            // Setting the size to 0 afterwards tells libmicrohttpd the whole piece was consumed;
            // otherwise it would offer the rest again. With a limit of 1048576, a body of exactly
            // that size passes and one more byte ends the connection.
            exchange->request.body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (exchange->response)
            return server.queue(*exchange);
        server.handle(*exchange);
        return MHD_YES;
    }

    static void onCompleted(void* self, MHD_Connection* connection, void** context,
                            MHD_RequestTerminationCode) {
        // No sleeping stream is deleted here: a listed one is suspended, and it leaves the list
        // under the mutex as it is resumed.
        delete static_cast<Exchange*>(*context);
        *context = nullptr;
        // Also runs when the connection is about to close; the deadline it adds then finds no
        // connection and is dropped.
        static_cast<Implementation*>(self)->awaitHeaders(connection);
    }

    static void onConnection(void* self, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code) {
        auto& server = *static_cast<Implementation*>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            *socketContext = server.opened(connection);
        } else if (auto* state = static_cast<Connection*>(*socketContext)) {
            // Called before the descriptor is closed, so the watchdog never shuts down a
            // descriptor that has come to name another connection.
            foundation::MutexLocker lock(server.mutex);
            server.connections.erase(state->id);
            delete state;
            *socketContext = nullptr;
        }
    }

    // Before the target is parsed: keeps it as it came.
    static void* onTarget(void*, const char* target, MHD_Connection* connection) {
        if (Connection* state = stateOf(connection))
            state->target = target;
        // The returned value becomes the request's initial context, and onRequest() recognises a
        // new request by that null.
        return nullptr;
    }

    // The stream position is ignored, since the Exchange keeps track of what has been taken.
    static ssize_t readStreamOf(void* exchange, std::uint64_t, char* buffer, size_t maximum) {
        auto& self = *static_cast<Exchange*>(exchange);
        return self.server->fill(self, buffer, maximum);
    }

    Connection* opened(MHD_Connection* connection) {
        auto* state = new Connection;
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        state->descriptor = info != nullptr ? info->connect_fd : -1;
        {
            foundation::MutexLocker lock(mutex);
            // The descriptor is filled in before the connection enters the map, where the watchdog
            // can find it. The map only borrows the pointer; onConnection() deletes it at the
            // close.
            state->id = nextConnection++;
            connections.emplace(state->id, state);
            expectHeaders(*state);
        }
        // The watchdog may be waiting with no time limit when there was no deadline before.
        watchdogWake.notify_one();
        return state;
    }

    static Connection* stateOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    // The clock is read under the mutex, so entries join the queue in time order and the watchdog
    // need only look at the front. An older entry for the same connection is not removed;
    // closeOverdueConnections() recognises it as stale.
    void expectHeaders(Connection& state) VELMO_REQUIRES(mutex) {
        const auto due = Clock::now() + options.headerDeadline;
        state.headersDue = due;
        headerDeadlines.emplace_back(due, state.id);
    }

    // The connection's next request has its headers' deadline from now on.
    void awaitHeaders(MHD_Connection* connection) {
        Connection* state = stateOf(connection);
        if (state == nullptr)
            return;
        {
            foundation::MutexLocker lock(mutex);
            expectHeaders(*state);
        }
        watchdogWake.notify_one();
    }

    Exchange* begin(MHD_Connection* connection, const char* url, const char* method) {
        auto* exchange = new Exchange;
        exchange->server = this;
        exchange->connection = connection;
        Request& request = exchange->request;
        request.method = method;
        request.path = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectField, &request.headers);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectField, &request.query);
        bool refusing = false;
        {
            foundation::MutexLocker lock(mutex);
            if (Connection* state = stateOf(connection)) {
                // The headers are in, so the watchdog must no longer close this connection; its
                // queued deadline stays behind and matches nothing.
                state->headersDue.reset();
                request.target = std::move(state->target);
            }
            refusing = stopping;
        }
        if (refusing) {
            // The checks run from shutdown to admission to size, so the admission can refuse with
            // its own answer before a body that is too long gets 413. It sees method, path,
            // target, headers and query, but an empty body.
            exchange->response = Response(503);
        } else if (auto refusal = admission ? admission(request) : std::nullopt) {
            exchange->response = std::move(*refusal);
        } else if (declaredLength(request).value_or(0) > options.bodyLimit) {
            exchange->response = Response(413);
        } else {
            exchange->handler = &routeFor(request);
        }
        return exchange;
    }

    const Handler& routeFor(Request& request) const {
        for (const Route& route : routes) {
            std::smatch match;
            // The method must match exactly, so a known path asked for with another method, HEAD
            // included, goes on to later routes and finally the fallback.
            if (route.method == request.method && std::regex_match(request.path, match, route.pattern)) {
                // Group 0 is the whole path and is left out: "/item/([0-9]+)" on "/item/42" gives
                // the single match "42". A group that took no part adds "", which keeps the later
                // ones in position.
                for (std::size_t group = 1; group < match.size(); ++group)
                    request.matches.push_back(match[group].str());
                return route.handler;
            }
        }
        return fallback;
    }

    // The request is complete: its route runs on a handler thread, the connection
    // suspended meanwhile.
    void handle(Exchange& exchange) {
        // Must come before the job is queued: a quick handler thread could otherwise resume the
        // connection before it was suspended, and the suspension would then never end.
        MHD_suspend_connection(exchange.connection);
        const bool queued = submit([this, &exchange] {
            // The response is stored before the resume, which lets libmicrohttpd's thread read it.
            // After the resume that thread may finish and delete the exchange, so the job must not
            // touch it again.
            exchange.response = answer(exchange);
            MHD_resume_connection(exchange.connection);
        });
        if (!queued) {
            exchange.response = Response(503);
            MHD_resume_connection(exchange.connection);
        }
    }

    Response answer(const Exchange& exchange) {
        {
            foundation::MutexLocker lock(mutex);
            // Jobs still queued at shutdown get a quick 503 instead of running their route, which
            // keeps stop() from waiting on the whole backlog.
            if (stopping)
                return Response(503);
        }
        try {
            return (*exchange.handler)(exchange.request);
        } catch (...) {
            // An exception leaving a thread's function would end the process, so whatever a route
            // throws becomes a 500.
            return Response(500);
        }
    }

    MHD_Result queue(Exchange& exchange) {
        Response& response = *exchange.response;
        MHD_Response* answer = nullptr;
        if (response.stream) {
            answer = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, streamBlockSize, &readStreamOf,
                                                       &exchange, nullptr);
            exchange.lastSent = Clock::now();
            // The keep-alive is the stream's activity; a client that reads nothing for
            // longer than that and the idle time is let go.
            const auto quiet = std::chrono::ceil<std::chrono::seconds>(response.stream->keepAliveInterval) +
                               options.idleTimeout;
            MHD_set_connection_option(exchange.connection, MHD_CONNECTION_OPTION_TIMEOUT,
                                      static_cast<unsigned>(quiet.count()));
        } else {
            // The body moves to the heap because libmicrohttpd reads it after this function has
            // returned; deleteBody() frees it when the response is released.
            auto* body = new std::string(std::move(response.body));
            answer = MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(),
                                                                            &deleteBody, body);
        }
        if (answer == nullptr)
            return MHD_NO;
        for (const auto& [name, value] : options.defaultHeaders) {
            // A default gives way to a header the route set under the same name in any case, so
            // the client does not get both.
            if (findField(response.headers, name) == nullptr)
                MHD_add_response_header(answer, name.c_str(), value.c_str());
        }
        for (const auto& [name, value] : response.headers)
            MHD_add_response_header(answer, name.c_str(), value.c_str());
        const MHD_Result queued =
            MHD_queue_response(exchange.connection, static_cast<unsigned>(response.status), answer);
        // Gives up only this function's reference; a queued response stays alive until it has been
        // sent.
        MHD_destroy_response(answer);
        return queued;
    }

    ssize_t fill(Exchange& exchange, char* buffer, std::size_t maximum) {
        const Response::Stream& stream = *exchange.response->stream;
        // Leftover bytes go out before the source is asked again. If the source gives 100 KiB and
        // the buffer holds 64 KiB, the first call takes 64 KiB and the next the remaining 36 KiB.
        while (exchange.pendingTaken == exchange.pending.size()) {
            std::uint64_t generation = 0;
            {
                foundation::MutexLocker lock(mutex);
                if (stopping)
                    return MHD_CONTENT_READER_END_OF_STREAM;
                // Read before the source is asked. If it is 4 here, the source gives "" and a
                // wake-up makes it 5, the comparison below fails and the source is asked again
                // instead of sleeping through the news.
                generation = wakeGeneration;
            }
            std::optional<std::string> next;
            try {
                // Called without the mutex, so the source may itself call wakeStreams().
                next = stream.next();
            } catch (...) {
                return MHD_CONTENT_READER_END_WITH_ERROR;
            }
            if (!next)
                return MHD_CONTENT_READER_END_OF_STREAM;
            // With no keep-alive text the result stays empty and the stream goes to sleep.
            if (next->empty() && Clock::now() - exchange.lastSent >= stream.keepAliveInterval)
                next = stream.keepAlive;
            if (!next->empty()) {
                exchange.pending = std::move(*next);
                exchange.pendingTaken = 0;
                break;
            }
            foundation::MutexLocker lock(mutex);
            if (stopping)
                return MHD_CONTENT_READER_END_OF_STREAM;
            if (generation != wakeGeneration)
                continue;
            // Listed and suspended under one lock, so whoever takes the stream off the list finds
            // it already suspended. Returning 0 tells libmicrohttpd there is nothing to send for
            // now.
            sleepingStreams.push_back(&exchange);
            MHD_suspend_connection(exchange.connection);
            // Its keep-alive may fall due before anything the watchdog waits for.
            watchdogWake.notify_one();
            return 0;
        }
        const std::size_t count = std::min(maximum, exchange.pending.size() - exchange.pendingTaken);
        std::memcpy(buffer, exchange.pending.data() + exchange.pendingTaken, count);
        exchange.pendingTaken += count;
        exchange.lastSent = Clock::now();
        return static_cast<ssize_t>(count);
    }

    void wakeStreams() {
        foundation::MutexLocker lock(mutex);
        // Counted up even when no stream sleeps, for the sake of one that is between asking its
        // source and going to sleep.
        ++wakeGeneration;
        for (Exchange* stream : sleepingStreams)
            MHD_resume_connection(stream->connection);
        sleepingStreams.clear();
    }

    // The watchdog: closes connections whose headers are overdue and wakes streams whose
    // keep-alive is due.
    void watch() {
        // Held except while waiting, so nothing changes between working out the next deadline and
        // going to sleep. Each wake-up, even a spurious one, works everything out afresh.
        foundation::MutexLocker lock(mutex);
        while (!stopping) {
            const auto now = Clock::now();
            closeOverdueConnections(now);
            std::optional<Clock::time_point> next;
            if (!headerDeadlines.empty())
                next = headerDeadlines.front().first;
            std::erase_if(sleepingStreams, [&](Exchange* stream) {
                const Response::Stream& source = *stream->response->stream;
                // Such a stream has nothing to send on a timer, so only wakeStreams() or stop()
                // resumes it.
                if (source.keepAlive.empty())
                    return false;
                const auto due = stream->lastSent + source.keepAliveInterval;
                if (due <= now) {
                    MHD_resume_connection(stream->connection);
                    return true;
                }
                // The wait ends at the earliest deadline: with headers due in 1200 ms and a
                // keep-alive in 800 ms, it lasts 800 ms.
                next = next ? std::min(*next, due) : due;
                return false;
            });
            if (next)
                watchdogWake.wait_until(lock.native(), *next);
            else
                watchdogWake.wait(lock.native());
        }
    }

    // Shutting the socket down makes libmicrohttpd see its end and close it on its own thread.
    void closeOverdueConnections(Clock::time_point now) VELMO_REQUIRES(mutex) {
        while (!headerDeadlines.empty() && headerDeadlines.front().first <= now) {
            const auto [due, id] = headerDeadlines.front();
            headerDeadlines.pop_front();
            const auto found = connections.find(id);
            // Only the connection's current deadline counts. Opened at 0 ms it is due at 2000; if
            // its headers come at 300 and its answer ends at 500, it is next due at 2500. The
            // entry for 2000 then differs and is dropped, and the one for 2500 closes the
            // connection if no headers have come.
            if (found != connections.end() && found->second->headersDue == due) {
                found->second->headersDue.reset();
                ::shutdown(found->second->descriptor, SHUT_RDWR);
            }
        }
    }

    // False means the job was not taken and will never run, so the caller must resume the
    // connection itself.
    bool submit(std::function<void()> job) {
        {
            foundation::MutexLocker lock(jobsMutex);
            if (jobsClosed)
                return false;
            jobs.push_back(std::move(job));
        }
        jobsChanged.notify_one();
        return true;
    }

    // A handler thread: runs jobs until the server stops and none is left.
    void runJobs() {
        foundation::MutexLocker lock(jobsMutex);
        while (true) {
            while (!jobsClosed && jobs.empty())
                jobsChanged.wait(lock.native());
            // Reached with an empty queue only once it is closed. Jobs left at closing still run,
            // because each has a suspended connection that nothing else resumes.
            if (jobs.empty())
                return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            // Released while the job runs, so other handler threads can take jobs and a slow route
            // holds up only its own thread.
            lock.unlock();
            job();
            lock.lock();
        }
    }
};

Server::Server(Options options) : implementation_(std::make_unique<Implementation>(std::move(options))) {}

// Defined here, where Implementation is complete, as unique_ptr needs to delete it. Its destructor
// calls stop(), so this blocks until running routes have returned.
Server::~Server() = default;

void Server::get(const std::string& pattern, Handler handler) {
    // The pattern is compiled once, at registration; a malformed one throws std::regex_error here
    // rather than during a request.
    implementation_->routes.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void Server::post(const std::string& pattern, Handler handler) {
    implementation_->routes.push_back({"POST", std::regex(pattern), std::move(handler)});
}

void Server::otherwise(Handler handler) {
    implementation_->fallback = std::move(handler);
}

void Server::admitWith(Admission admission) {
    implementation_->admission = std::move(admission);
}

Result<void> Server::start() {
    return implementation_->start();
}

int Server::port() const {
    // 0 until start() has taken over a listening socket, then the port actually bound.
    return implementation_->port;
}

void Server::wakeStreams() {
    implementation_->wakeStreams();
}

} // namespace http
