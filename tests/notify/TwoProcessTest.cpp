// Notifications between two real processes on a private bus.

#include "platform/foundation/RunLoop.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationObservation.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/notify/PrivateBus.h"
#include "tests/support/TemporaryFolder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

// Runs a second program on a private bus and checks that Darwin and distributed notifications
// cross between the two processes. The fixture starts the bus, points the notification transport
// at it and registers one callback that files arrivals by name in a map. The test spawns the peer,
// waits for its ready post, sends a ping and a request, and then waits on the map for the replies.
// Teardown asks the peer to quit, reaps it and puts the transport back in process.
extern char** environ;

using foundation::Dictionary;
using foundation::RunLoop;
using namespace notify;
using namespace std::chrono_literals;

namespace {

class TwoProcesses : public testing::Test {
protected:
    // The observers are added before the test spawns the peer, so its ready post cannot arrive
    // while nobody listens.
    void SetUp() override {
        auto address = bus_.start(folder_.path() / "bus");
        ASSERT_TRUE(address) << address.error().message;
        ASSERT_TRUE(NotificationTransport::useBus(*address));
        for (const char* name : {"lan.velmo.peer.ready", "lan.velmo.peer.pong"})
            DarwinNotificationCenter::shared().addObserver(this, &TwoProcesses::heard, name);
        DistributedNotificationCenter::defaultCenter().addObserver(this, &TwoProcesses::heard,
                                                                   "lan.velmo.peer.answer", "the object");
    }

    void TearDown() override {
        // Still -1 if the test never reached the spawn, and then there is no child to wait for.
        if (peer_ > 0) {
            DarwinNotificationCenter::shared().postNotification("lan.velmo.peer.quit");
            // waitpid blocks without running the loop, so the loop gets its turn first.
            RunLoop::main().runUntilIdle();
            EXPECT_EQ(awaitPeer(), 0);
        }
        NotificationTransport::useInProcess();
    }

    void startPeer() {
        std::string program = NOTIFY_PEER_PATH;
        std::string address = bus_.address();
        char* arguments[] = {program.data(), address.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&peer_, program.c_str(), nullptr, nullptr, arguments, environ), 0);
    }

    int awaitPeer() {
        int status = 0;
        while (::waitpid(peer_, &status, 0) < 0 && errno == EINTR) {
        }
        peer_ = -1;
        // A peer ended by a signal has no exit code and gives -1, which fails the check for 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool await(const std::string& name) {
        // Entries are never removed from the map, so a name heard before this call counts too.
        return RunLoop::main().runUntil([&] { return heard_.contains(name); }, 10s);
    }

    std::map<std::string, std::pair<std::optional<std::string>, Dictionary>> heard_;

private:
    static void heard(void* fixture, const std::string& name, const std::optional<std::string>& object,
                      const Dictionary& userInfo) {
        static_cast<TwoProcesses*>(fixture)->heard_[name] = {object, userInfo};
    }

    testsupport::TemporaryFolder folder_;
    // Declared after folder_, so the bus is destroyed before the folder its address lies in.
    PrivateBus bus_;
    pid_t peer_ = -1;
    NotificationObservation observation_{this};
};

TEST_F(TwoProcesses, DarwinAndDistributedPostsReachTheOtherProcess) {
    startPeer();
    ASSERT_TRUE(await("lan.velmo.peer.ready"));

    DarwinNotificationCenter::shared().postNotification("lan.velmo.peer.ping");
    Dictionary userInfo{
        {"key", "customBackgroundColor"}, {"value", "#FF0000"}, {"domain", "lan.kavor.velmo.prefs"}};
    DistributedNotificationCenter::defaultCenter().postNotification("lan.velmo.peer.request", "the object",
                                                                    userInfo, true);

    ASSERT_TRUE(await("lan.velmo.peer.pong"));
    ASSERT_TRUE(await("lan.velmo.peer.answer"));
    auto [object, answer] = heard_["lan.velmo.peer.answer"];
    EXPECT_EQ(object, "the object");
    auto expected = userInfo.topLevelCopy();
    expected.set("from", "peer");
    EXPECT_EQ(answer, expected);
}

} // namespace
