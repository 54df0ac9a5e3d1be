#include "platform/notify/PrivateBus.h"

#include "platform/foundation/RunLoop.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/NotificationObservation.h"
#include "platform/notify/NotificationTransport.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace notify;
using namespace std::chrono_literals;

namespace {

std::filesystem::path deepFolder(const std::filesystem::path& base) {
    return base / std::string(60, 'd') / std::string(60, 'e') / "bus";
}

mode_t permissions(const std::filesystem::path& folder) {
    struct stat status {};
    ::stat(folder.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(PrivateBusSocket, StaysInItsFolderWhenThePathFits) {
    EXPECT_EQ(PrivateBus::socketPathFor("/short/root/bus"), "/short/root/bus/bus.socket");
}

TEST(PrivateBusSocket, MovesToAShortFolderNamedAfterALongRoot) {
    testsupport::TemporaryFolder folder;
    auto socket = PrivateBus::socketPathFor(deepFolder(folder.path()));
    EXPECT_LT(socket.native().size(), 108u);
    EXPECT_EQ(socket, PrivateBus::socketPathFor(deepFolder(folder.path())));
    EXPECT_NE(socket, PrivateBus::socketPathFor(deepFolder(folder.path()) / "other"));
    EXPECT_EQ(socket.filename(), "bus.socket");
}

// A bus in a folder too deep for a socket address works, and both its folders are private.
TEST(PrivateBusDaemon, StartsInADeepFolderAndCarriesNotifications) {
    testsupport::TemporaryFolder folder;
    auto busFolder = deepFolder(folder.path());
    {
        PrivateBus bus;
        auto address = bus.start(busFolder);
        ASSERT_TRUE(address) << address.error().message;
        auto socket = PrivateBus::socketPathFor(busFolder);
        EXPECT_EQ(permissions(busFolder), 0700u);
        EXPECT_EQ(permissions(socket.parent_path()), 0700u);
        EXPECT_NE(address->find(socket.string()), std::string::npos);

        ASSERT_TRUE(NotificationTransport::useBus(*address));
        int received = 0;
        NotificationObservation observation(&received);
        DarwinNotificationCenter::shared().addObserver(
            &received,
            [](void* count, const std::string&, const std::optional<std::string>&,
               const foundation::Dictionary&) { ++*static_cast<int*>(count); },
            "lan.velmo.test.deep");
        DarwinNotificationCenter::shared().postNotification("lan.velmo.test.deep");
        EXPECT_TRUE(foundation::RunLoop::main().runUntil([&] { return received == 1; }, 10s));
        NotificationTransport::useInProcess();
    }
    auto socket = PrivateBus::socketPathFor(busFolder);
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(NotificationTransport::useBus("unix:path=" + socket.string()))
        << "the bus ended with stop()";
    std::filesystem::remove_all(socket.parent_path());
}

} // namespace
