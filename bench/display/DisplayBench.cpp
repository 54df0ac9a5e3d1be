// From an input event to the pushed screen description, for a small pane and for a
// 10,000-row table (virtual rows): once in process (the main thread's part: perform the
// input, describe the window, publish the description) and once over HTTP (POST /input
// until the description arrives on the event stream), and the small pane's once more over
// HTTP while 200 slow and 1,000 idle connections hold the port. Prints medians and the
// sizes of the descriptions, which must not grow with the row count.

#include "bench/support/Figure.h"
#include "platform/display/Display.h"
#include "platform/display/DisplayServer.h"
#include "platform/display/ScreenFeed.h"
#include "platform/foundation/MutexLocker.h"
#include "platform/foundation/RunLoop.h"
#include "tests/display/SampleScreen.h"
#include "tests/support/ConnectionFlood.h"
#include "tests/support/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using display::InputCommand;
using display::testing::SampleScreen;

namespace {

// Enough samples for a steady p90: once sorted, the median is sample 150 and the p90 sample 270.
constexpr int iterations = 300;
// The server is started with this token, and both the event stream and the input requests send it
// as their bearer token.
constexpr const char* token = "bench-token-0123456789abcdef";

// One screen and the inputs that drive it. The sections build a fresh screen for each run, and the
// input is JSON text, so the same case can be parsed in process or posted over HTTP.
struct Case {
    const char* name;
    std::vector<display::testing::SampleSection> sections;
    // The input of iteration i; each one changes the screen.
    std::function<std::string(int)> input;
};

// The small pane must stay first, because main takes the front case for the flooded run.
std::vector<Case> cases() {
    return {
        {"small pane", display::testing::settingsSections(),
         [](int) { return std::string(R"({"action": "toggle", "id": "switch:0.0"})"); }},
        {"10,000-row table", display::testing::manyRows(10000),
         [](int iteration) {
             // 7919 shares no factor with 9000, so the 300 iterations give 300 different offsets,
             // and consecutive ones always differ. Iteration 0 gives 7919 * 44 = 348436; iteration
             // 1 gives 15838 % 9000 = 6838, times 44 = 300872. Counting from iteration + 1 keeps
             // the first offset from being 0.
             const int offset = ((iteration + 1) * 7919) % 9000 * 44;
             return R"({"action": "scroll", "value": )" + std::to_string(offset) + "}";
         }},
    };
}

// Both values are in milliseconds; they are multiplied by 1000 wherever they go to
// bench::Figure::time.
struct Figures {
    double median = 0;
    double p90 = 0;
};

// Takes the samples by value, since sorting reorders them. There must be at least one sample; both
// callers pass a full set of 300 or give up before this point.
Figures figures(std::vector<double> milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    return {milliseconds[milliseconds.size() / 2], milliseconds[milliseconds.size() * 9 / 10]};
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void report(const char* name, const char* where, const Figures& result) {
    bench::Figure{std::string("display: ") + name + ", " + where,
                  bench::Figure::time(result.median * 1000) + " median, " +
                      bench::Figure::time(result.p90 * 1000) + " p90",
                  "",
                  "",
                  "",
                  {}}
        .print();
}

// Performs the input and fetches the resulting description on the calling thread, with no server
// involved. The first input that fails or leaves no new description ends the case without a
// report, so figures never come from a partial set.
void inProcess(const Case& benchCase) {
    SampleScreen screen(benchCase.sections);
    display::ScreenFeed feed;
    display::Display display(feed, {});
    std::vector<double> times;
    std::size_t bytes = 0;
    // The version current before the first input. Each lookup in the loop passes the last version
    // seen, so the description is asked for relative to the state before that input.
    std::uint64_t seen = feed.latest(0, 0).version;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        // Building and parsing the JSON stays outside the timed span, which covers only performing
        // the input and fetching the description.
        auto command = InputCommand::parse(benchCase.input(iteration));
        const auto start = Clock::now();
        auto result = display.perform(*command);
        const auto pushed = feed.latest(seen, std::numeric_limits<std::uint64_t>::max());
        times.push_back(since(start));
        if (!result || !pushed.screen) {
            std::fprintf(stderr, "%s: the input did not change the screen\n", benchCase.name);
            return;
        }
        seen = pushed.version;
        // Overwritten each time, so the size printed is that of the last description.
        bytes = pushed.screen->size();
    }
    const Figures result = figures(times);
    std::printf("%-18s in process  median %7.3f ms  p90 %7.3f ms  description %zu bytes\n", benchCase.name,
                result.median, result.p90, bytes);
    report(benchCase.name, "in process", result);
}

// Collects the screen versions an event stream delivers.
class StreamWatcher {
public:
    // The connection lives wholly on the watcher's own thread, which feeds latest_ while another
    // thread blocks in waitFor.
    explicit StreamWatcher(int port)
        : thread_([this, port] {
              testsupport::HttpClient client(port);
              std::string buffer;
              client.stream("/events", {{"Authorization", std::string("Bearer ") + token}},
                            [&](std::string_view data) {
                                // A chunk may end in the middle of a message or hold several, so
                                // text is collected until a blank line closes a message. For
                                // example, "event: screen\nda" followed by "ta: {...}\n\n" leads
                                // to one call of take, after the second chunk.
                                buffer.append(data);
                                for (auto end = buffer.find("\n\n"); end != std::string::npos;
                                     end = buffer.find("\n\n")) {
                                    take(buffer.substr(0, end));
                                    // Drops the message and its two closing newlines; whatever
                                    // follows stays as the start of the next message.
                                    buffer.erase(0, end + 2);
                                }
                                // The stop flag is looked at only here, after a chunk has been
                                // handled, so the stream learns of it with the data it receives.
                                return !stopping_;
                            });
          }) {}

    ~StreamWatcher() {
        // The flag must be set before the join, since the thread uses the members until its stream
        // call returns.
        stopping_ = true;
        thread_.join();
    }

    // Blocks until a description of this version or a later one has arrived, for at most five
    // seconds. If the stream was faster than the answer to the request, it returns at once.
    bool waitFor(std::uint64_t version) {
        foundation::MutexLocker lock(mutex_);
        // One fixed deadline for the whole wait, so spurious wakeups and older versions do not
        // extend it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (latest_ < version) {
            // The lock is held again after a timeout, so a version that arrived at the last moment
            // still counts.
            if (arrived_.wait_until(lock.native(), deadline) == std::cv_status::timeout)
                return latest_ >= version;
        }
        return true;
    }

private:
    // Runs on the stream thread. Only screen events matter; other messages are dropped before the
    // lock is taken. The message comes without its closing blank line, so all text after the
    // prefix is the JSON description.
    void take(const std::string& message) {
        constexpr std::string_view prefix = "event: screen\ndata: ";
        if (!message.starts_with(prefix)) {
            return;
        }
        const auto description = nlohmann::json::parse(message.substr(prefix.size()), nullptr, false);
        foundation::MutexLocker lock(mutex_);
        latest_ = description.value("version", std::uint64_t(0));
        arrived_.notify_all();
    }

    foundation::Mutex mutex_;
    std::condition_variable arrived_;
    std::uint64_t latest_ VELMO_GUARDED_BY(mutex_) = 0;
    std::atomic<bool> stopping_ = false;
    // Declared last, because the thread starts in the constructor and uses the mutex, condition
    // and flags above, which must exist by then.
    std::thread thread_;
};

// A tap's time over HTTP (to the description on the event stream); nothing when an
// input failed. With a flood, 200 slow and 1,000 idle connections are open meanwhile.
std::optional<Figures> overHttp(const Case& benchCase, bool flooded = false) {
    SampleScreen screen(benchCase.sections);
    display::DisplayServer::Options options;
    options.token = token;
    auto server = display::DisplayServer::start(options);
    if (!server) {
        std::fprintf(stderr, "cannot start the display: %s\n", server.error().message.c_str());
        return std::nullopt;
    }
    const int port = (*server)->port();
    // Left empty in a quiet run, so the driver's wait below is skipped.
    std::optional<testsupport::ConnectionFlood> flood;
    if (flooded)
        flood.emplace(port, testsupport::ConnectionFlood::Size{});
    std::vector<double> times;
    // The requests come from a second thread because this one has to run the main loop, where the
    // inputs are performed. Sending them from here would block the loop they depend on.
    std::thread driver([&] {
        // No timing starts until every flood connection is open.
        while (flood && !flood->full())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        {
            // The inner block ends the stream and joins its thread while the main loop still runs.
            StreamWatcher stream(port);
            testsupport::HttpClient client(port);
            const testsupport::HttpHeaders headers{{"Authorization", std::string("Bearer ") + token}};
            for (int iteration = 0; iteration < iterations; ++iteration) {
                const auto start = Clock::now();
                auto answer = client.post("/input", headers, benchCase.input(iteration), "application/json");
                if (!answer || answer->status != 200) {
                    break;
                }
                // The answer names the screen version that the input led to; the sample ends when
                // the stream has delivered that version.
                const auto version = nlohmann::json::parse(answer->body)["screen"].get<std::uint64_t>();
                if (!stream.waitFor(version)) {
                    break;
                }
                times.push_back(since(start));
            }
        }
        // Reached after a failed input as well, since the loop above breaks instead of returning;
        // otherwise run would not come back.
        foundation::RunLoop::main().stop();
    });
    foundation::RunLoop::main().run();
    driver.join();
    // After the join the samples can be read without a lock. Fewer than 300 means that an input
    // failed or its description did not arrive in time, and the partial set is discarded.
    if (times.size() < iterations) {
        std::fprintf(stderr, "%s: only %zu of %d inputs reached the stream\n", benchCase.name, times.size(),
                     iterations);
        return std::nullopt;
    }
    return figures(times);
}

void reportOverHttp(const Case& benchCase) {
    const auto result = overHttp(benchCase);
    if (!result)
        return;
    std::printf("%-18s over HTTP   median %7.3f ms  p90 %7.3f ms\n", benchCase.name, result->median,
                result->p90);
    report(benchCase.name, "over HTTP", *result);
}

// The page's tap while other local programs hold connections that never complete a
// request; the peer is the same tap without them, measured just before.
void reportUnderFlood(const Case& benchCase) {
    // Held against the p90, not the median, and so is the ratio to the quiet run.
    constexpr double goalMilliseconds = 200;
    const auto quiet = overHttp(benchCase);
    const auto flooded = overHttp(benchCase, true);
    if (!quiet || !flooded)
        return;
    std::printf("%-18s over HTTP, flooded  median %7.3f ms  p90 %7.3f ms\n", benchCase.name, flooded->median,
                flooded->p90);
    bench::Figure{std::string("display: ") + benchCase.name +
                      ", over HTTP, with 200 slow and 1,000 idle connections open",
                  bench::Figure::time(flooded->median * 1000) + " median, " +
                      bench::Figure::time(flooded->p90 * 1000) + " p90",
                  "without them " + bench::Figure::time(quiet->p90 * 1000) + " p90",
                  bench::Figure::number(flooded->p90 / quiet->p90, 2) + "x its time",
                  "p90 ≤ " + bench::Figure::time(goalMilliseconds * 1000),
                  flooded->p90 <= goalMilliseconds}
        .print();
}

} // namespace

int main() {
    // Asks for the main loop on the main thread before any driver thread can be the first to do
    // so.
    foundation::RunLoop::main();
    for (const auto& benchCase : cases()) {
        inProcess(benchCase);
        reportOverHttp(benchCase);
    }
    // The temporary vector lives until the call returns, so the reference to its first case stays
    // valid throughout.
    reportUnderFlood(cases().front());
    return 0;
}
