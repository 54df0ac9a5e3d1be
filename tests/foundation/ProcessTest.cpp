/*
 * Runs a small probe program through Process and checks the exit status, the arguments and
 * environment the child saw, the recorded events and the kinds of failure. The fixture copies the
 * probe into a temporary device root, so device paths given to spawn resolve to that copy. The
 * probe pauses, writes what it received to a file beside its own executable and exits with 7. A
 * test can therefore read that file as soon as spawn returns, provided spawn waited for the child.
 */
#include "platform/foundation/Process.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/Recorder.h"
#include "tests/support/TemporaryFolder.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/time.h>
#include <sys/wait.h>

using namespace foundation;
namespace fs = std::filesystem;

namespace {

// A device root holding the probe program at "/usr/bin/killall".
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root.path().empty());
        DeviceRoot::setCurrent(root.path());
        fs::create_directories(root.path() / "usr/bin");
        // A copy inside the root is needed because the probe names its output after its own
        // executable: the file then lands beside the copy, where probeOutput looks for it. The
        // root must already be current and the folder created.
        fs::copy_file(PROCESS_PROBE, killall());
        Recorder::shared().clear();
    }

    fs::path killall() const { return root.path() / "usr/bin/killall"; }

    // What the probe wrote: its arguments, then "environment", then its environment.
    std::string probeOutput() const {
        std::ifstream in(killall().string() + ".out");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testsupport::TemporaryFolder root;
};

TEST_F(ProcessTest, TheChildGetsExactlyTheArgumentsAndNoEnvironment) {
    // A shell would split "two words", expand "$HOME" and drop the unquoted empty argument. Passed
    // on untouched, the last one shows up as the empty line before "environment" in the expected
    // output.
    const std::vector<std::string> arguments{"killall", "-9", "backboardd", "two words", "$HOME", ""};
    auto status = Process::spawn("/usr/bin/killall", arguments);

    // The probe writes only after a pause, so its output shows that spawn waited.
    ASSERT_TRUE(status) << status.error().message;
    // The result is the raw wait status, so the exit code has to be taken out with the wait
    // macros.
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 7);
    EXPECT_EQ(probeOutput(), "arguments\nkillall\n-9\nbackboardd\ntwo words\n$HOME\n\nenvironment\n");
}

TEST_F(ProcessTest, TheWaitOutlastsInterruptingSignals) {
    // A handler installed without SA_RESTART makes every alarm interrupt waitpid.
    struct sigaction alarm {};
    struct sigaction previous {};
    alarm.sa_handler = [](int) {};
    sigaction(SIGALRM, &alarm, &previous);
    // The first value is the repeat interval and the second the initial delay; a zero delay would
    // leave the timer off. With the probe pausing for 300 ms, an alarm every 20 ms strikes about
    // fifteen times during the wait.
    itimerval every20ms{{0, 20'000}, {0, 20'000}};
    setitimer(ITIMER_REAL, &every20ms, nullptr);

    auto status = Process::spawn("/usr/bin/killall", {"killall"});

    itimerval off{};
    // The timer stops before the old handler returns, since an alarm under the default action
    // would end the test process. The status is asserted after both steps, because a failed
    // assertion leaves the test at once and would skip them.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(WEXITSTATUS(*status), 7);
}

TEST_F(ProcessTest, ASpawnIsRecordedWithItsArguments) {
    ASSERT_TRUE(Process::spawn("/usr/bin/killall", {"killall", "-9", "backboardd"}));
    ASSERT_FALSE(Process::spawn("/usr/bin/missing", {"missing"}));

    auto events = Recorder::shared().eventsOfKind(Recorder::kindProcessSpawned);
    // An attempt that fails to start is recorded too, with "spawned" false, hence two events.
    // Asserted because the lines below index into the list.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "/usr/bin/killall");
    EXPECT_EQ(events[0].details,
              (Dictionary{{"arguments", Array{"killall", "-9", "backboardd"}}, {"spawned", true}}));
    EXPECT_EQ(events[1].name, "/usr/bin/missing");
    EXPECT_EQ(events[1].details, (Dictionary{{"arguments", Array{"missing"}}, {"spawned", false}}));
}

TEST_F(ProcessTest, AProgramThatCannotStartFailsAtOnce) {
    struct Case {
        const char* devicePath;
        std::vector<std::string> arguments;
        Error::Kind kind;
    };
    // Takes away the execute permission, so the last case finds a file that exists but cannot be
    // run and gets Io instead of Missing.
    fs::permissions(root.path() / "usr/bin/killall", fs::perms::owner_read | fs::perms::owner_write);
    // The second case fails for its relative path and the third for its empty argument vector,
    // which has no program name in it.
    const Case cases[] = {
        {"/usr/bin/missing", {"missing"}, Error::Kind::Missing},
        {"usr/bin/killall", {"killall"}, Error::Kind::Invalid},
        {"/usr/bin/killall", {}, Error::Kind::Invalid},
        {"/usr/bin/killall", {"killall"}, Error::Kind::Io},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devicePath);
        auto status = Process::spawn(c.devicePath, c.arguments);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, c.kind) << status.error().message;
    }
    // Nothing started, so there is no child left to wait for.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessTest, SpawnHostRunsAProgramOfThisMachine) {
    // The path is used as the host's own, outside the device root, and the run leaves no event in
    // the recorder.
    auto status = Process::spawnHost("/bin/sh", {"sh", "-c", "exit 3"});
    ASSERT_TRUE(status) << status.error().message;
    EXPECT_EQ(WEXITSTATUS(*status), 3);
    EXPECT_TRUE(Recorder::shared().eventsOfKind(Recorder::kindProcessSpawned).empty());
}

} // namespace
