// The other process of the two-process test: joins the bus given as its argument,
// answers a Darwin "ping" with "pong" and a distributed "request" with an "answer"
// carrying the request's object and user info, and ends on "quit".

#include "platform/foundation/RunLoop.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationTransport.h"

#include <chrono>
#include <cstdio>

using foundation::Dictionary;
using namespace notify;

namespace {

void answerPing(void*, const std::string&, const std::optional<std::string>&, const Dictionary&) {
    DarwinNotificationCenter::shared().postNotification("lan.velmo.peer.pong");
}

void answerRequest(void*, const std::string&, const std::optional<std::string>& object,
                   const Dictionary& userInfo) {
    auto answer = userInfo.topLevelCopy();
    answer.set("from", "peer");
    DistributedNotificationCenter::defaultCenter().postNotification("lan.velmo.peer.answer", object, answer,
                                                                    true);
}

void quit(void*, const std::string&, const std::optional<std::string>&, const Dictionary&) {
    foundation::RunLoop::main().stop();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: notify_peer <bus address>\n");
        return 64;
    }
    auto& loop = foundation::RunLoop::main();
    if (auto joined = NotificationTransport::useBus(argv[1]); !joined) {
        std::fprintf(stderr, "notify_peer: %s\n", joined.error().message.c_str());
        return 1;
    }
    DarwinNotificationCenter::shared().addObserver(nullptr, &answerPing, "lan.velmo.peer.ping");
    DarwinNotificationCenter::shared().addObserver(nullptr, &quit, "lan.velmo.peer.quit");
    DistributedNotificationCenter::defaultCenter().addObserver(nullptr, &answerRequest,
                                                               "lan.velmo.peer.request");
    DarwinNotificationCenter::shared().postNotification("lan.velmo.peer.ready");

    int status = 0;
    // A peer whose test has gone away ends by itself.
    const auto giveUp = loop.addTimer(std::chrono::seconds(30), [&] {
        status = 2;
        loop.stop();
    });
    loop.run();
    NotificationTransport::useInProcess();
    return status;
}
