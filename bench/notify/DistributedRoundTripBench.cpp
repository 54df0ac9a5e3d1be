// A distributed round trip between two processes on a private bus: a small request,
// answered with N bytes of user info, through our notification centre and, side by
// side in the same run, as bare sd-bus signals carrying as many bytes in one array.

#include "bench/support/BareSignalRoundTrip.h"
#include "bench/support/Figure.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/notify/PrivateBus.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using foundation::Dictionary;
using foundation::RunLoop;
using Clock = std::chrono::steady_clock;

namespace {

// The first size doubles as the probe that awaitResponder sends. Sizes above 100 KiB, here only
// the last, are timed with fewer runs.
constexpr std::size_t payloadSizes[] = {100, 60 * 1024, 600 * 1024};
// Both processes use these two names: the responder observes the request and posts the answer, the
// requester does the reverse.
constexpr const char* requestName = "lan.velmo.bench.request";
constexpr const char* answerName = "lan.velmo.bench.answer";
constexpr double goalRatio = 1.5;

// A fixed pattern: 0, 31, 62 and so on modulo 256, so index 9 gives 279 - 256 = 23. As 31 is odd,
// all 256 byte values occur before it repeats.
std::vector<std::uint8_t> payloadOf(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t index = 0; index < size; ++index)
        bytes[index] = static_cast<std::uint8_t>(index * 31);
    return bytes;
}

// Runs in the responder process. The answer for each size is built once and kept, so the payload
// is generated during the first request of that size and later ones only post it. A request
// without a size counts as 0.
void answerRequest(void*, const std::string&, const std::optional<std::string>&, const Dictionary& userInfo) {
    static std::map<std::int64_t, Dictionary> answers;
    auto size = userInfo.find("size") ? userInfo.find("size")->integerValue() : 0;
    auto& answer = answers[size];
    // The lookup above inserts an empty dictionary for a new size, which marks an answer not built
    // yet.
    if (answer.empty())
        answer.set("payload", foundation::Data{payloadOf(static_cast<std::size_t>(size))});
    notify::DistributedNotificationCenter::defaultCenter().postNotification(answerName, std::nullopt, answer,
                                                                            true);
}

// The life of the forked child: join the bus, observe requests, run the loop. It leaves through
// _Exit so that exit handlers and static destructors inherited from the parent do not run in the
// child.
[[noreturn]] void runCentreResponder(const std::string& address) {
    if (!notify::NotificationTransport::useBus(address))
        std::_Exit(1);
    notify::DistributedNotificationCenter::defaultCenter().addObserver(nullptr, &answerRequest, requestName);
    RunLoop::main().run();
    std::_Exit(0);
}

// The parent gets the child's pid for the later kill and waitpid. The death signal ends the child
// if the parent leaves early, for example when a round trip gets no answer.
pid_t startResponder(void (*responder)(const std::string&), const std::string& address) {
    pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The responder is expected not to return, as the child would otherwise carry on with the
        // parent's code.
        responder(address);
    }
    return child;
}

// Offers the same roundTrip call as the bare requester, so the templates below time both in the
// same way. It registers its own address as observer, so it must stay in place until the
// destructor removes it.
class CentreRequester {
public:
    CentreRequester() {
        notify::DistributedNotificationCenter::defaultCenter().addObserver(this, &CentreRequester::answered,
                                                                           answerName);
    }
    ~CentreRequester() { notify::DistributedNotificationCenter::defaultCenter().removeObserver(this); }

    // Posts the wanted size and runs the main loop until the answer arrives. A timeout or a
    // payload of another size gives false.
    bool roundTrip(std::size_t size, std::chrono::milliseconds timeout) {
        // Cleared before posting, or the previous answer would end the wait at once.
        received_.reset();
        notify::DistributedNotificationCenter::defaultCenter().postNotification(
            requestName, std::nullopt, Dictionary{{"size", static_cast<std::int64_t>(size)}}, true);
        return RunLoop::main().runUntil([&] { return received_.has_value(); }, timeout) && received_ == size;
    }

private:
    static void answered(void* requester, const std::string&, const std::optional<std::string>&,
                         const Dictionary& userInfo) {
        auto* payload = userInfo.find("payload");
        // A missing payload is stored as 0 and not left empty: the wait ends immediately and the
        // size comparison fails, instead of running into the timeout.
        static_cast<CentreRequester*>(requester)->received_ =
            payload && payload->asData() ? payload->asData()->bytes.size() : 0;
    }

    std::optional<std::size_t> received_;
};

// Repeats a small round trip until the responder has subscribed.
template <typename Requester> bool awaitResponder(Requester& requester) {
    // At most 100 tries of 100 ms each, so about ten seconds in all.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (requester.roundTrip(payloadSizes[0], std::chrono::milliseconds(100)))
            return true;
    }
    return false;
}

// A failed round trip ends the whole process, so each median rests on exactly count samples.
template <typename Requester> double medianMicroseconds(Requester& requester, std::size_t size, int count) {
    std::vector<double> times;
    for (int index = 0; index < count; ++index) {
        auto start = Clock::now();
        if (!requester.roundTrip(size, std::chrono::seconds(10))) {
            std::fprintf(stderr, "bench_notify: a round trip of %zu bytes got no answer\n", size);
            std::exit(1);
        }
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    // Only the middle element has to be in place, so no full sort is needed: index 100 of 200
    // samples, or 15 of 30.
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times[count / 2];
}

} // namespace

int main() {
    // Both sides use freed memory as the device's hosts do.
    foundation::FreedMemory::keepForReuse();
    std::string pattern = (std::filesystem::temp_directory_path() / "velmo-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real
    // folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        return 1;
    std::filesystem::path folder = pattern;
    int status = 0;
    {
        // The enclosing block destroys the bus and both requesters before the folder that holds
        // the bus is removed.
        notify::PrivateBus bus;
        auto address = bus.start(folder / "bus");
        if (!address) {
            std::fprintf(stderr, "bench_notify: %s\n", address.error().message.c_str());
            return 1;
        }
        // Forked before this process starts any thread or connection of its own.
        pid_t responders[] = {startResponder(&BareSignalRoundTrip::runResponder, *address),
                              startResponder(&runCentreResponder, *address)};

        BareSignalRoundTrip bare(*address);
        if (!notify::NotificationTransport::useBus(*address))
            return 1;
        // Created after useBus, so that its observer is registered with the bus in use.
        CentreRequester centre;
        if (!awaitResponder(bare) || !awaitResponder(centre)) {
            std::fprintf(stderr, "bench_notify: a responder did not start\n");
            status = 1;
        } else {
            std::printf("%-10s %14s %14s %8s\n", "user info", "bare (us)", "centre (us)", "ratio");
            std::vector<bench::Figure> figures;
            for (auto size : payloadSizes) {
                int count = size > 100 * 1024 ? 30 : 200;
                // Alternating rounds, so a change of machine load touches both alike.
                double bareTotal = 0, centreTotal = 0;
                for (int round = 0; round < 3; ++round) {
                    bareTotal += medianMicroseconds(bare, size, count);
                    centreTotal += medianMicroseconds(centre, size, count);
                }
                // The times shown are means of the three medians; the ratio can use the totals,
                // since the division by three cancels out.
                std::printf("%-10zu %14.1f %14.1f %7.2fx\n", size, bareTotal / 3, centreTotal / 3,
                            centreTotal / bareTotal);
                figures.push_back(
                    {"distributed notification round trip, " + std::to_string(size) + " bytes of user info",
                     bench::Figure::time(centreTotal / 3),
                     "bare sd-bus round trip " + bench::Figure::time(bareTotal / 3),
                     bench::Figure::number(centreTotal / bareTotal, 2) + "x its time",
                     "at most " + bench::Figure::number(goalRatio, 1) + "x",
                     centreTotal / bareTotal <= goalRatio});
            }
            std::printf("\n");
            // Printed after the loop so that these lines do not break up the table.
            for (const bench::Figure& figure : figures)
                figure.print();
        }
        // Also reached when a responder did not start, so both children are still stopped and
        // collected and the folder is removed.
        notify::NotificationTransport::useInProcess();
        for (pid_t responder : responders) {
            ::kill(responder, SIGTERM);
            ::waitpid(responder, nullptr, 0);
        }
    }
    std::filesystem::remove_all(folder);
    return status;
}
