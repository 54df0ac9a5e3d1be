// The exchange between real processes on a private bus: the SpringBoard host injects
// VelmoApplist through its filter, and receivers in this process get the list.

#include "tests/springboard/SpringBoardHost.h"

#include "platform/foundation/GlobalPreferences.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/notify/PrivateBus.h"
#include "prefs/applist/AppListReceiver.h"
#include "tests/springboard/AppListAnswers.h"
#include "tests/springboard/DeviceRootFixture.h"
#include "tests/springboard/RecordingReceiver.h"

#include <gtest/gtest.h>

using foundation::Array;
using foundation::Dictionary;
using foundation::RunLoop;
using namespace std::chrono_literals;

namespace {

const std::string modulesFolder = "/Library/MobileSubstrate/DynamicLibraries";
// The line the host prints once it has loaded the module. It names the path inside the device
// root, not the path on the test machine.
const std::string loadedLine = "loaded " + modulesFolder + "/VelmoApplist.dylib";

// Each test gets its own device root, bus and, once startHost is called, host process. Apps,
// modules and preferences are put in place before startHost, so the host finds them when it
// starts.
class SpringBoardExchange : public DeviceRootFixture {
protected:
    void SetUp() override {
        DeviceRootFixture::SetUp();
        auto address = bus_.start(busFolder_.path() / "bus");
        ASSERT_TRUE(address) << address.error().message;
        ASSERT_TRUE(notify::NotificationTransport::useBus(*address));
        // Created after the switch to the bus, so that it listens there and sees answers from the
        // other process.
        answers_ = std::make_unique<AppListAnswers>();
    }

    void TearDown() override {
        endAppListReceiving();
        // The host is absent when a test ends before startHost. Otherwise it has to exit with
        // status 0 on SIGTERM; a process killed by the signal would give -1.
        if (host_) {
            EXPECT_EQ(host_->stop(), 0) << host_->output();
        }
        host_.reset();
        // Released while the bus is still the transport it was created on, before the process
        // returns to in-process delivery.
        answers_.reset();
        notify::NotificationTransport::useInProcess();
    }

    // As velmo run installs it, recording the module it may load.
    void installResponder() {
        const std::string module = modulesFolder + "/VelmoApplist.dylib";
        std::filesystem::copy_file(VELMO_APPLIST_MODULE, hostPath(module));
        std::filesystem::copy_file(VELMO_APPLIST_FILTER, hostPath(modulesFolder + "/VelmoApplist.plist"));
        // The host receives this record through its environment when it is spawned, so the module
        // has to be added before startHost.
        ASSERT_TRUE(trusted_.add(module, hostPath(module)));
    }

    void startHost() {
        host_ = std::make_unique<SpringBoardHost>(root(), bus_.address(), trusted_);
        // Returning only after "ready" lets a test search the output for "loaded" straight away
        // and send its request to a host that is already running.
        ASSERT_TRUE(host_->waitForOutput("ready\n")) << host_->output();
    }

    bool awaitAnswers(std::size_t count) const {
        // Waits for at least count answers, then lets the loop run dry, so that work still queued,
        // such as a receiver's own delivery, is finished before the caller counts lists.
        bool arrived = RunLoop::main().runUntil([&] { return answers_->answers().size() >= count; }, 20s);
        RunLoop::main().runUntilIdle();
        return arrived;
    }

    // bus_ is declared further down and is therefore destroyed before these members. TearDown
    // resets the host and the answers by hand so that neither outlives the bus.
    std::unique_ptr<SpringBoardHost> host_;
    std::unique_ptr<AppListAnswers> answers_;
    foundation::TrustedCode trusted_;

private:
    // Declared before bus_ so that the folder holding the bus address is removed only after the
    // bus itself is gone.
    testsupport::TemporaryFolder busFolder_;
    notify::PrivateBus bus_;
};

// Seven apps are installed and four are listed: Spotlight and springboard are excluded, and
// Anonymous.app has no identifier to be listed under.
TEST_F(SpringBoardExchange, TheInjectedResponderAnswersAReceiverInAnotherProcess) {
    installResponder();
    installApp("com.example.mail", "Mail");
    installApp("com.example.wechat", "微信");
    installApp("com.apple.Spotlight", "Search");
    installApp("com.apple.springboard", "SpringBoard");
    installApp("/Applications/Nameless.app", Dictionary{{"CFBundleIdentifier", "com.example.nameless"}});
    installApp("/Applications/Anonymous.app", Dictionary{{"CFBundleName", "Anonymous"}});
    installApp("/var/containers/Bundle/Application/0C7F-UUID/Telegram.app",
               Dictionary{{"CFBundleIdentifier", "com.example.telegram"}, {"CFBundleName", "Telegram"}});
    startHost();
    EXPECT_NE(host_->output().find(loadedLine), std::string::npos) << host_->output();

    auto receiver = std::make_shared<RecordingReceiver>();
    // Becoming a receiver also sends the request, so the test posts nothing itself.
    becomeAppListReceiver(receiver);
    ASSERT_TRUE(awaitAnswers(1));
    // An ASSERT, since the next line reads the first element.
    ASSERT_EQ(receiver->lists.size(), 1u);
    EXPECT_EQ(receiver->lists[0], (Dictionary{{"com.example.mail", "Mail"},
                                              {"com.example.wechat", "微信"},
                                              {"com.example.nameless", "Error"},
                                              {"com.example.telegram", "Telegram"}}));
}

// SpringBoard names apps as the home screen does in the device's language, and keeps an
// app whose display name is not text under its plain name.
TEST_F(SpringBoardExchange, AppsAreNamedInTheDevicesLanguage) {
    installResponder();
    installApp("/Applications/Calendar.app",
               Dictionary{{"CFBundleIdentifier", "com.example.calendar"}, {"CFBundleName", "Calendar"}});
    writeFile("/Applications/Calendar.app/zh-Hans.lproj/InfoPlist.strings",
              "\"CFBundleDisplayName\" = \"日历\";");
    installApp("/Applications/Odd.app", Dictionary{{"CFBundleIdentifier", "com.example.odd"},
                                                   {"CFBundleDisplayName", Array{"not", "text"}},
                                                   {"CFBundleName", "Odd"}});
    // Has neither a usable display name nor a CFBundleName, so it reaches the receiver as "Error",
    // while Odd.app above falls back to its plain name.
    installApp("/Applications/Unnamed.app",
               Dictionary{{"CFBundleIdentifier", "com.example.unnamed"}, {"CFBundleDisplayName", 7}});
    // The host is another process, so a language set in this one's memory would not reach it. The
    // preference is stored before the host starts.
    ASSERT_TRUE(foundation::GlobalPreferences::setPreferredLanguage("zh-Hans"));
    startHost();

    auto receiver = std::make_shared<RecordingReceiver>();
    becomeAppListReceiver(receiver);
    ASSERT_TRUE(awaitAnswers(1));
    ASSERT_EQ(receiver->lists.size(), 1u);
    EXPECT_EQ(receiver->lists[0], (Dictionary{{"com.example.calendar", "日历"},
                                              {"com.example.odd", "Odd"},
                                              {"com.example.unnamed", "Error"}}));
}

// After the two exclusions only Mail is left. The answer does arrive, as answers_ shows, but the
// receiver is not called for a list of one. Tests that expect a delivery therefore install at
// least two apps that will be listed.
TEST_F(SpringBoardExchange, AOneEntryAnswerIsIgnored) {
    installResponder();
    installApp("com.example.mail", "Mail");
    installApp("com.apple.Spotlight", "Search");
    installApp("com.apple.springboard", "SpringBoard");
    startHost();

    auto receiver = std::make_shared<RecordingReceiver>();
    becomeAppListReceiver(receiver);
    ASSERT_TRUE(awaitAnswers(1));
    EXPECT_EQ(answers_->answers()[0], (Dictionary{{"com.example.mail", "Mail"}}));
    EXPECT_TRUE(receiver->lists.empty());
}

TEST_F(SpringBoardExchange, ALateAnswerGoesToTheLastReceiverCreated) {
    installResponder();
    installApp("com.example.mail", "Mail");
    installApp("com.example.notes", "Notes");
    startHost();

    auto replacementList = std::make_shared<RecordingReceiver>();
    auto picker = std::make_shared<RecordingReceiver>();
    becomeAppListReceiver(replacementList);
    becomeAppListReceiver(picker);
    // Both requests are answered after both receivers exist; one registration serves both.
    ASSERT_TRUE(awaitAnswers(2));
    EXPECT_TRUE(replacementList->lists.empty());
    // Each call to becomeAppListReceiver sent a request, and both answers went to the receiver
    // that was current when they arrived.
    EXPECT_EQ(picker->lists.size(), 2u);
}

TEST_F(SpringBoardExchange, AModuleWhoseFilterNamesAnotherProcessIsNotLoaded) {
    installResponder();
    // Replaces the filter that installResponder copied. The module stays in place and stays
    // recorded in trusted_, so the filter alone keeps it from loading.
    ASSERT_TRUE(foundation::PropertyListFile::write(
        modulesFolder + "/VelmoApplist.plist",
        Dictionary{{"Filter", Dictionary{{"Bundles", Array{"com.apple.Preferences"}}}}}));
    installApp("com.example.mail", "Mail");
    installApp("com.example.notes", "Notes");
    startHost();
    EXPECT_EQ(host_->output().find("loaded"), std::string::npos) << host_->output();

    auto receiver = std::make_shared<RecordingReceiver>();
    becomeAppListReceiver(receiver);
    // The result is ignored because no answer is expected. A passing run spends the whole second
    // here, which is why the wait is much shorter than the 20 seconds used elsewhere.
    RunLoop::main().runUntil([&] { return !answers_->answers().empty(); }, 1s);
    EXPECT_TRUE(answers_->answers().empty());
}

} // namespace
