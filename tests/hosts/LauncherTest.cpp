// The device as `velmo run` boots it, driven with `velmo ctl` and watched with
// `velmo monitor`, without a browser: the main path through the settings, the
// respring, one launcher per root, and a clean stop.

#include "RunningDevice.h"
#include "hosts/device/DevicePaths.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/http/Server.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/HttpClient.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Boots real devices and works them as a person at a shell would, through `velmo` commands run as
// processes of their own. RunningDevice holds a launcher and its root; expectDone() checks a
// command's exit status, while storedBoolean(), recordedPid(), ticketBus() and inspectorShows()
// look at what the device left in its files or its inspector. Effects that arrive later are polled
// for against a deadline. The usual order is boot, drive, interrupt, then inspect or boot again,
// since the root outlives a stop and carries its state into the next boot.
constexpr const char* preferencesFile = "var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist";

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body or
// SetUp(); inside a helper it would leave only the helper. The caller's semicolon ends the
// statement.
#define SKIP_WITHOUT_FULL_BUILD()                                                                            \
    if (std::string missing = RunningDevice::missingPiece(); !missing.empty())                               \
    GTEST_SKIP() << "the device cannot boot: " << missing

// Reads the file on the host, past the device's own preference code. A key that is not there gives
// nullopt, which equals neither true nor false, so callers can tell a switch turned off from one
// never stored.
std::optional<bool> storedBoolean(const RunningDevice& device, const std::string& key) {
    auto read = foundation::PropertyListFile::readHost(device.root() / preferencesFile);
    const foundation::Value* value = read.dictionary.find(key);
    return value ? value->asBoolean() : std::nullopt;
}

// The pid as text, or an empty string when there is no record. relative_path() takes the leading
// slash off the device path; without that, joining it to the root would drop the root and name a
// file of the host.
std::string recordedPid(const RunningDevice& device) {
    std::ifstream file(device.root() / fs::path(device::backboarddPidPath).relative_path());
    std::string pid;
    std::getline(file, pid);
    return pid;
}

// What the display's inspector lists, through its HTTP interface.
json inspectorEvents(const RunningDevice& device) {
    testsupport::HttpClient client(device.port());
    // Asks for everything since sequence 0. A refused or failed request gives an empty array, so a
    // caller that polls simply tries again, as it must while a respring has the display down.
    auto answer = client.get("/inspector?since=0", {{"Authorization", "Bearer " + device.token()}});
    return answer && answer->status == 200 ? json::parse(answer->body, nullptr, false) : json::array();
}

// A process's events reach the display on a signal of their own, a moment after what they
// record: waits for the event, up to ten seconds.
bool inspectorShows(const RunningDevice& device, const std::string& kind, const std::string& name) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The list is looked at before the clock, so it is read at least once, and then about every 20
    // ms until the deadline.
    do {
        for (const json& event : inspectorEvents(device)) {
            if (event.value("kind", "") == kind && event.value("name", "") == name)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Does not stop the test on a failure: later steps still run, and the command's own output is in
// the message to explain the first one.
void expectDone(const Outcome& outcome, const std::string& what) {
    EXPECT_EQ(outcome.status, 0) << what << ":\n" << outcome.output;
}

// `velmo monitor` on the device with these options, once it says it listens; null when it
// never does. printed, when given, gets the lines it printed until then.
std::unique_ptr<launcher::ChildProcess> startMonitor(const RunningDevice& device,
                                                     const std::vector<std::string>& options = {},
                                                     std::vector<std::string>* printed = nullptr) {
    std::vector<std::string> arguments{"monitor", "--root", device.root().string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // With its errors captured, what the monitor says about itself can be read among its lines,
    // and the wait for "listening" below depends on that.
    auto monitor = launcher::ChildProcess::start(
        "velmo", VELMO_LAUNCHER, arguments,
        {.errors = launcher::ChildProcess::Errors::Captured, .environment = {}});
    if (!monitor)
        return nullptr;
    // A signal sent before the monitor listens would be missed, so callers get it only after it
    // says so. The callback assigns and returns the same value: true ends the reading, and a
    // monitor that never got there is dropped for null.
    bool listening = false;
    VelmoProgram::readLines(**monitor, std::chrono::seconds(20), [&](std::string_view line) {
        if (printed)
            printed->emplace_back(line);
        return listening = line.find("listening") != std::string_view::npos;
    });
    return listening ? std::move(*monitor) : nullptr;
}

// One long walk rather than separate tests, because each stage uses what the last one left: the
// monitor started early sees the test banner, and the events of the first switch must still be in
// the inspector after the respring.
TEST(Launcher, MainPathWithoutABrowser) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    // The token is in the address's fragment, which a browser keeps to itself and does not send
    // with its requests.
    EXPECT_NE(device.address().find("/#token="), std::string::npos);
    expectDone(device.ctl({"wait", "Enabled"}), "the root pane");

    auto monitor = startMonitor(device);
    ASSERT_TRUE(monitor);

    // A switch writes its domain file and posts its notification.
    expectDone(device.ctl({"set", "Enabled", "off"}), "the Enabled switch");
    // The file is read at once, without polling, so the command may report the switch as done only
    // after the value is written. The notification in the inspector may come later and is waited
    // for.
    EXPECT_EQ(storedBoolean(device, "enabled"), false);
    EXPECT_TRUE(inspectorShows(device, "darwin-notification", "lan.kavor.velmo/ReloadPrefs"));

    // A sub-pane whose switch shows and hides the rows that require it.
    expectDone(device.ctl({"tap", "Banners"}), "the Banners row");
    expectDone(device.ctl({"wait", "Custom Banners"}), "the Banners pane");
    // The switch asks for a respring after each change; the value is written either way.
    expectDone(device.ctl({"set", "Custom Banners", "off"}), "Custom Banners off");
    expectDone(device.ctl({"tap", "Cancel"}), "no respring now");
    EXPECT_EQ(storedBoolean(device, "bannerEnabled"), false);
    // Here the failure is the expected result: with the parent switch off, the row must not turn
    // up within the one second given.
    EXPECT_NE(device.ctl({"wait", "Position", "--timeout", "1"}).status, 0)
        << "a dependent row stays collapsed";
    expectDone(device.ctl({"set", "Custom Banners", "on"}), "Custom Banners on");
    expectDone(device.ctl({"tap", "Cancel"}), "no respring now");
    expectDone(device.ctl({"wait", "Position"}), "the dependent row");

    // The test button's Darwin notification, in the inspector and in the monitor, and the
    // extension's stand-in answering it.
    expectDone(device.ctl({"tap", "Show Test Banner"}), "the test button");
    EXPECT_TRUE(inspectorShows(device, "darwin-notification", "lan.kavor.velmo/TestBanner"));
    // The two lines may come in either order, so each flag stays set once its line was seen, and
    // reading ends when both are.
    bool darwinSeen = false, bannerSeen = false;
    VelmoProgram::readLines(*monitor, std::chrono::seconds(20), [&](std::string_view line) {
        // Nothing may follow the name, since this notification carries no details. The banner's
        // does, so below it is searched for up to its opening brace.
        darwinSeen =
            darwinSeen || line.ends_with(" velmo-settings darwin-notification lan.kavor.velmo/TestBanner");
        bannerSeen = bannerSeen || line.find(" velmo-springboard distributed-notification "
                                             "lan.velmo.springboard.banner {") != std::string_view::npos;
        return darwinSeen && bannerSeen;
    });
    EXPECT_TRUE(darwinSeen);
    EXPECT_TRUE(bannerSeen);

    expectDone(device.ctl({"appearance", "dark"}), "dark appearance");
    Outcome screen = device.ctl({"screen"});
    EXPECT_EQ(json::parse(screen.output, nullptr, false).value("appearance", ""), "dark") << screen.output;

    // The respring: the device's killall ends backboardd, the launcher brings the user
    // interface back on the same address.
    expectDone(device.ctl({"back"}), "back to the root pane");
    // The first tap only brings up the question; the second answers it and starts the respring.
    // The pid is noted between the two, while the old backboardd is surely still the recorded one.
    expectDone(device.ctl({"tap", "Respring"}), "the Respring button");
    std::string backboardd = recordedPid(device);
    device.ctl({"tap", "Respring"}); // The answer may be cut off by the restart itself.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // poll() without descriptors is just a sleep of 50 ms. The changed record shows that the old
    // backboardd was replaced; the wait for the root pane further down shows that the interface is
    // usable again.
    while (recordedPid(device) == backboardd && std::chrono::steady_clock::now() < deadline)
        ::poll(nullptr, 0, 50);
    EXPECT_NE(recordedPid(device), backboardd) << "backboardd was not restarted";
    expectDone(device.ctl({"wait", "Enabled", "--timeout", "60"}), "the root pane after the respring");
    EXPECT_FALSE(device.launcher().hasExited());

    // The new Settings host's inspector has the history from the launcher's journal: the
    // spawn that caused the respring, and the processes ending and starting again.
    EXPECT_TRUE(inspectorShows(device, "process-spawned", "/usr/bin/killall"));
    EXPECT_TRUE(inspectorShows(device, "process-exited", "backboardd"));
    EXPECT_TRUE(inspectorShows(device, "darwin-notification", "lan.kavor.velmo/ReloadPrefs"));
    // Starting from 0 and demanding a strictly greater number each time catches duplicates and
    // disorder where the journal's history meets the new host's own events. Gaps are allowed here.
    std::uint64_t previous = 0;
    int started = 0;
    for (const json& event : inspectorEvents(device)) {
        EXPECT_GT(event.value("sequence", std::uint64_t(0)), previous) << event.dump();
        previous = event.value("sequence", std::uint64_t(0));
        started +=
            event.value("kind", "") == "process-started" && event.value("name", "") == "velmo-settings";
        EXPECT_TRUE(event["time"].is_number() && event["uptime"].is_number() && event["process"].is_string())
            << event.dump();
    }
    EXPECT_EQ(started, 2) << "the boot's and the respring's";
    EXPECT_TRUE(fs::exists(device.root() / fs::path(device::journalFolderPath).relative_path() /
                           device::journalFileName));
}

TEST(Launcher, OneLauncherPerRootAndACleanStop) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());

    // Port 0 lets the system pick a free one, so a port already taken by the first device cannot
    // be what makes the second launcher fail.
    Outcome second = VelmoProgram::run({"run", "--root", device.root().string(), "--port", "0"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.output.find("another `velmo run` is using the device"), std::string::npos)
        << second.output;
    // The refused launcher left the running device as it was.
    expectDone(device.ctl({"wait", "Enabled"}), "the first device");

    Outcome missing = device.ctl({"tap", "No Such Row"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("No Such Row"), std::string::npos) << missing.output;

    // The pid is noted before the stop, as the record is only sure to name the process while the
    // device runs.
    std::string backboardd = recordedPid(device);
    auto status = device.interrupt();
    ASSERT_TRUE(status);
    // Ctrl-C must lead to an ordinary exit with status 0. A launcher killed by the signal would
    // fail WIFEXITED, having had no chance to clean up.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_FALSE(fs::exists(device.root() / fs::path(device::ticketPath).relative_path()));
    // Signal 0 sends nothing and only asks whether the process exists, so a failing call is the
    // wanted answer.
    EXPECT_NE(::kill(std::stoi(backboardd), 0), 0) << "backboardd outlived its launcher";

    Outcome afterwards = device.ctl({"screen"});
    EXPECT_EQ(afterwards.status, 1);
    EXPECT_NE(afterwards.output.find("no device is running"), std::string::npos) << afterwards.output;
}

TEST(Launcher, AHostThatDiesBringsTheUserInterfaceBack) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    std::string backboardd = recordedPid(device);
    auto settings = device.host("velmo-settings");
    // SIGKILL cannot be caught, so the host gets no chance to announce its end and the launcher
    // has to notice it by itself. Only Settings is killed, yet the backboardd pid must change: the
    // whole user interface is restarted, not the one host.
    ASSERT_TRUE(settings);
    ::kill(*settings, SIGKILL);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (recordedPid(device) == backboardd && std::chrono::steady_clock::now() < deadline)
        ::poll(nullptr, 0, 50);
    EXPECT_NE(recordedPid(device), backboardd) << "the user interface was not restarted";
    expectDone(device.ctl({"wait", "Enabled", "--timeout", "60"}), "the root pane after the crash");
}

TEST(Launcher, TheLanguageChosenAtBootStaysWithTheRoot) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot({"--language", "zh-Hans"}));
    expectDone(device.ctl({"wait", "启用"}), "the root pane in Chinese");
    auto stored = foundation::PropertyListFile::readHost(
        device.root() / "var/mobile/Library/Preferences/.GlobalPreferences.plist");
    // The choice must be stored in the device's global preferences as a list with exactly this one
    // language. That stored list is what can carry it to the second boot, which is given no
    // option.
    const foundation::Value* languages = stored.dictionary.find("AppleLanguages");
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(*languages, foundation::Value(foundation::Array{"zh-Hans"}));
    auto status = device.interrupt();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    // The next boot of the same root, without --language, keeps it.
    ASSERT_TRUE(device.boot());
    expectDone(device.ctl({"wait", "启用"}), "the root pane in Chinese after the next boot");
}

// A root whose files of the launcher are links out of it, as a hostile or a copied root
// may hold: each is replaced itself, or the boot stops naming it; nothing outside the
// root and nothing of the user's changes.
class LauncherLinks : public ::testing::Test {
protected:
    // A skip or a fatal failure in SetUp() keeps the test body from running. The snapshots are
    // taken last, after the device has stopped and the canary files exist, so a later difference
    // can only come from the boots under test.
    void SetUp() override {
        SKIP_WITHOUT_FULL_BUILD();
        // A root in use: booted once and stopped, with the user's settings in it.
        ASSERT_TRUE(device.boot());
        expectDone(device.ctl({"set", "Enabled", "off"}), "the Enabled switch");
        ASSERT_TRUE(device.interrupt());
        std::ofstream(canary() / "keep.txt") << "canary";
        fs::create_directories(canary() / "folder");
        before = testsupport::snapshotOf(canary());
        userBefore = testsupport::snapshotOf(device.root() / "var/mobile");
    }

    // The folder that holds the root, and so the nearest place outside it. The root itself lies in
    // there under a name starting with "device", which is why the comparison passes over such
    // names.
    fs::path canary() const { return device.root().parent_path(); }
    fs::path inRoot(std::string_view devicePath) const {
        return device.root() / fs::path(devicePath).relative_path();
    }
    // Whatever is there goes first, a folder with its contents included, since a link cannot be
    // made over an existing name. remove_all() on a link removes the link and not its target.
    void link(std::string_view devicePath, const fs::path& target) const {
        fs::remove_all(inRoot(devicePath));
        fs::create_directories(inRoot(devicePath).parent_path());
        fs::create_symlink(target, inRoot(devicePath));
    }
    // Compares in both directions: the first loop finds entries outside the root that changed or
    // vanished, the second finds new ones. For the user's files only the first direction counts,
    // as a boot may add files to var/mobile but must leave the existing ones as they were.
    void expectNothingChanged() const {
        auto now = testsupport::snapshotOf(canary());
        for (const auto& [name, entry] : before) {
            if (!name.starts_with("device")) {
                EXPECT_EQ(now[name], entry) << name;
            }
        }
        for (const auto& [name, entry] : now)
            EXPECT_TRUE(name.starts_with("device") || before.contains(name))
                << "new outside the root: " << name;
        auto user = testsupport::snapshotOf(device.root() / "var/mobile");
        for (const auto& [name, entry] : userBefore)
            EXPECT_EQ(user[name], entry) << name;
    }

    RunningDevice device;
    testsupport::FolderSnapshot before, userBefore;
};

TEST_F(LauncherLinks, FilesItWritesAreReplacedNeverWrittenThrough) {
    // All of these point at the same canary file, so a single write through one of them changes
    // keep.txt and shows up in the snapshot.
    const std::string_view written[] = {
        device::backboarddPidPath,
        "/var/run/backboardd.pid.new",
        "/var/run/velmo-bus/bus.conf",
        "/var/run/velmo-bus/bus.socket",
        device::ticketPath,
        "/var/log/velmo/journal.jsonl",
    };
    for (std::string_view devicePath : written)
        link(devicePath, canary() / "keep.txt");
    // A name the launcher does not use itself, linked to a folder: emptying the bus folder must
    // not reach through it and delete or change what is on the other side.
    link("/var/run/velmo-bus/other", canary() / "folder");

    ASSERT_TRUE(device.boot());
    expectDone(device.ctl({"wait", "Enabled"}), "the root pane");
    EXPECT_EQ(storedBoolean(device, "enabled"), false) << "the user's settings stay";
    EXPECT_FALSE(fs::is_symlink(inRoot(device::backboarddPidPath)));
    EXPECT_FALSE(fs::is_symlink(inRoot(device::ticketPath)));
    ASSERT_TRUE(device.interrupt());
    // Checked after the stop and not before, so that whatever the launcher writes or removes while
    // it ends is covered as well.
    expectNothingChanged();
}

TEST_F(LauncherLinks, ALinkItCannotReplaceStopsTheBootNamingIt) {
    const std::pair<std::string_view, fs::path> cases[] = {
        {device::lockPath, canary() / "keep.txt"},
        {device::busFolderPath, canary() / "folder"},
    };
    for (const auto& [devicePath, target] : cases) {
        SCOPED_TRACE(devicePath);
        // The real file or folder waits inside the root, where renaming stays on one file system
        // and the snapshot does not look. It goes back before the checks, so the second case
        // starts from a whole root even when the first one fails.
        const fs::path kept = inRoot("/kept-aside");
        fs::rename(inRoot(devicePath), kept);
        link(devicePath, target);
        Outcome refused = VelmoProgram::run({"run", "--root", device.root().string(), "--port", "0"});
        // The link has to go before the original returns: a folder cannot be renamed onto a link.
        // fs::remove() takes away the link alone.
        fs::remove(inRoot(devicePath));
        fs::rename(kept, inRoot(devicePath));
        EXPECT_EQ(refused.status, 1) << refused.output;
        // The message names the last part of the path; for the bus folder it is "velmo-bus: it is
        // a link".
        EXPECT_NE(refused.output.find(fs::path(devicePath).filename().string() + ": it is a link"),
                  std::string::npos)
            << refused.output;
        // No address was printed, so the boot was given up before it offered a display.
        EXPECT_EQ(refused.output.find("http://"), std::string::npos) << refused.output;
        expectNothingChanged();
    }
}

// Writers killed mid-write leave temporary files; the next boot clears them at once,
// not only a later write a minute after.
TEST(Launcher, ABootRemovesTemporaryFilesThatKilledWritersLeft) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    ASSERT_TRUE(device.interrupt());
    const fs::path preferences = device.root() / "var/mobile/Library/Preferences";
    // Two folders, because both the user's preferences and the launcher's run folder can hold such
    // leftovers. They are made while the device is stopped, so the only thing that can remove them
    // is the boot itself.
    const fs::path left[] = {preferences / ".velmo-0123456789abcdef.tmp",
                             device.root() / "var/run/.velmo-fedcba9876543210.tmp"};
    for (const fs::path& file : left)
        std::ofstream(file) << "half a file";
    // It ends in .tmp as well but lacks the ".velmo-" name, so a cleanup that went by the ending
    // alone would delete a file of the user's.
    std::ofstream(preferences / "notes.tmp") << "the user's";

    ASSERT_TRUE(device.boot());
    for (const fs::path& file : left)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(preferences / "notes.tmp"));
}

// Every path of a root, but for what the launcher keeps only while the device runs.
std::set<std::string> bootedLayout(const fs::path& root) {
    std::set<std::string> paths;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator();
         ++entry) {
        std::string path = fs::relative(entry->path(), root).string();
        // The trailing slashes matter: the folder var/run stays in the list and only its contents
        // are left out. Version files are named by sequence, so they would differ between two
        // roots that are otherwise alike.
        if (path.starts_with("var/run/") || path.starts_with("var/log/velmo/versions/"))
            continue;
        paths.insert(path);
    }
    return paths;
}

TEST(Launcher, ResetLeavesARootThatBootsLikeANewOne) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice fresh;
    ASSERT_TRUE(fresh.boot());
    expectDone(fresh.ctl({"wait", "Enabled"}), "the fresh device");
    // Taken while the device runs and after its root pane is up. The reset device is measured at
    // the same point, so files that appear only during a boot are in both sets.
    const std::set<std::string> newLayout = bootedLayout(fresh.root());
    ASSERT_TRUE(fresh.interrupt());

    RunningDevice used;
    ASSERT_TRUE(used.boot());
    expectDone(used.ctl({"set", "Enabled", "off"}), "a setting changed");
    // The refusal has to come before the first removal, so the setting is read again afterwards to
    // show that it is still there.
    Outcome whileRunning = VelmoProgram::run({"reset", "--root", used.root().string()});
    EXPECT_EQ(whileRunning.status, 1);
    EXPECT_NE(whileRunning.output.find("stop it first"), std::string::npos) << whileRunning.output;
    EXPECT_EQ(storedBoolean(used, "enabled"), false) << "a refused reset removes nothing";
    ASSERT_TRUE(used.interrupt());
    // An app the device did not bring along. Together with WeChat.app, which was there without the
    // test adding it, it shows that --keep-apps spares both kinds.
    fs::create_directories(used.root() / "Applications/Mine.app");
    std::ofstream(used.root() / "Applications/Mine.app/Info.plist") << "kept";

    // --keep-apps: everything but the apps goes.
    expectDone(VelmoProgram::run({"reset", "--root", used.root().string(), "--keep-apps"}),
               "reset --keep-apps");
    EXPECT_FALSE(fs::exists(used.root() / preferencesFile));
    EXPECT_TRUE(fs::exists(used.root() / "Applications/Mine.app/Info.plist"));
    EXPECT_TRUE(fs::exists(used.root() / "Applications/WeChat.app/Info.plist"));
    std::set<std::string> left;
    for (auto entry = fs::recursive_directory_iterator(used.root());
         entry != fs::recursive_directory_iterator(); ++entry) {
        // Walks the root directly instead of using bootedLayout(), which would hide the contents
        // of var/run, and with them the lock file that must be the one file left outside the apps.
        if (!fs::relative(entry->path(), used.root()).string().starts_with("Applications"))
            left.insert(fs::relative(entry->path(), used.root()).string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"var", "var/run", "var/run/velmo.lock"}))
        << "nothing but the apps";

    // A full reset empties the root but for the lock, and its next boot makes what a new
    // root's first boot makes.
    expectDone(VelmoProgram::run({"reset", "--root", used.root().string()}), "reset");
    // bootedLayout() leaves out velmo.lock, as it lies below var/run/, so of the emptied root only
    // the two folders around it appear.
    EXPECT_EQ(bootedLayout(used.root()), (std::set<std::string>{"var", "var/run"}))
        << "only the lock file is left";
    ASSERT_TRUE(used.boot());
    expectDone(used.ctl({"wait", "Enabled"}), "the reset device");
    // No value at all, rather than true: the reset took the stored key away and the next boot did
    // not write one.
    EXPECT_EQ(storedBoolean(used, "enabled"), std::nullopt);
    EXPECT_EQ(bootedLayout(used.root()), newLayout);
}

// Needs no full build, since the refusal comes before anything is booted. A mistyped --root could
// name a folder of the user's, so it must be left exactly as found, without even the lock that a
// reset of a real device takes.
TEST(Launcher, ResetRefusesAFolderThatIsNoDevice) {
    testsupport::TemporaryFolder folder;
    std::ofstream(folder.path() / "notes.txt") << "mine";
    Outcome refused = VelmoProgram::run({"reset", "--root", folder.path().string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("nothing was removed"), std::string::npos) << refused.output;
    EXPECT_TRUE(fs::exists(folder.path() / "notes.txt"));
    EXPECT_FALSE(fs::exists(folder.path() / "var")) << "not even a lock file was made";
}

// `velmo ctl notify` against rules written with `velmo defaults`, as a rule author would
// try them from the shell: each case names the line that must say what the rules did.
TEST(Launcher, NotifyPreviewsWhatTheStoredRulesDo) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    auto defaults = [&](std::vector<std::string> words) {
        // The three words go in front, so words[3] is the caller's first one: for {"write", ...}
        // the message says "defaults write".
        words.insert(words.begin(), {"defaults", "--root", device.root().string()});
        expectDone(VelmoProgram::run(words), "defaults " + words[3]);
    };
    // The first rule blocks messages from com.tencent.xin that contain "ad". The second is a
    // whitelist for com.apple.MobileSMS that lets only the exact title "Mum" pass.
    defaults({"write", "lan.kavor.velmo.prefs", "Enabled",
              "({sectionID = com.tencent.xin; mode = blacklist; condition = or; action = block;"
              "  items = ({type = message; method = contains; keyword = ad;});},"
              " {sectionID = com.apple.MobileSMS; mode = whitelist; condition = or;"
              "  items = ({type = title; method = regular; keyword = \"^Mum$\";});})"});
    defaults({"write", "lan.kavor.velmo.prefs", "dndAllowEnabled", "-bool", "YES"});
    defaults({"write", "lan.kavor.velmo.replace", "Enabled",
              "({sectionID = com.tencent.xin; type = title; method = contains; keyword = Boss;"
              "  replaceSectionID = \"\"; replaceTitle = Someone; replaceMessage = \"\";})"});
    defaults({"write", "lan.kavor.velmo.dndkeywords", "dndkeywords", "-array", "urgent"});

    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> lines;
    };
    // "an ad" contains "ad" and is blocked. "Spam" does not match ^Mum$, so the whitelist sends it
    // to the companion app. "Boss" with "call me" passes the block rule and gets the title
    // Someone. Under --dnd, "urgent call" contains the allowed keyword and is shown, while "later"
    // contains none and is held back.
    const std::vector<Case> cases = {
        {{"--app", "com.tencent.xin", "--title", "Shop", "--message", "an ad"},
         {"Condition 1 matched: message contains \"ad\".", "Result: blocked"}},
        {{"--app", "com.apple.MobileSMS", "--title", "Spam", "--message", "hello"},
         {"takes it: action saveVelmoApp.", "Result: saved in the companion app"}},
        {{"--app", "com.tencent.xin", "--title", "Boss", "--message", "call me"},
         {"Replacement rule 1 matched", "Result: shown as a banner", "com.tencent.xin: Someone — call me"}},
        {{"--app", "com.tencent.xin", "--title", "Boss", "--message", "urgent call", "--dnd"},
         {"the keyword \"urgent\" lets it through", "Result: shown as a banner"}},
        {{"--app", "com.tencent.xin", "--title", "Hi", "--message", "later", "--dnd"},
         {"Result: held back by Do Not Disturb"}},
    };
    for (const Case& testCase : cases) {
        std::vector<std::string> arguments{"notify"};
        arguments.insert(arguments.end(), testCase.options.begin(), testCase.options.end());
        Outcome notified = device.ctl(arguments);
        // Attaches the command's whole output to the failures below, so an unexpected result can
        // be read together with the reasons it gave.
        SCOPED_TRACE(notified.output);
        EXPECT_EQ(notified.status, 0);
        for (const std::string& line : testCase.lines)
            EXPECT_NE(notified.output.find(line), std::string::npos) << line;
        EXPECT_NE(notified.output.find("a preview"), std::string::npos);
    }
    // The shown one was drawn as a banner on the phone.
    EXPECT_TRUE(inspectorShows(device, "banner", "lan.velmo.springboard.banner"));
    // Without --app there is nothing to match rules against, so the command has to fail instead of
    // previewing.
    EXPECT_EQ(device.ctl({"notify", "--title", "no app"}).status, 1);
}

// The sequences of the JSON lines among a monitor's output, in order.
std::vector<std::uint64_t> sequencesOf(const std::vector<std::string>& lines) {
    std::vector<std::uint64_t> sequences;
    for (const std::string& line : lines) {
        // Parsing without exceptions turns the monitor's own messages into values that are no
        // object, and these are passed over. An event without a sequence counts as 0, which the
        // check for 1, 2, 3 and so on cannot accept.
        json event = json::parse(line, nullptr, false);
        if (event.is_object())
            sequences.push_back(event.value("sequence", std::uint64_t(0)));
    }
    return sequences;
}

// `velmo monitor --history`: the journal first, then the bus, together every event once
// and in order; for a stopped device the journal as it was left.
TEST(Launcher, MonitorHistoryLeavesNoEventOutAndNoneTwice) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    expectDone(device.ctl({"set", "Enabled", "off"}), "the Enabled switch");
    std::vector<std::string> lines;
    auto monitor = startMonitor(device, {"--history", "--json"}, &lines);
    ASSERT_TRUE(monitor);
    // Everything read up to "listening" came from the journal. Both counts are taken now because
    // the same vector goes on to collect the lines from the bus.
    const std::size_t historyLines = lines.size();
    const std::size_t before = sequencesOf(lines).size();
    expectDone(device.ctl({"set", "Enabled", "on"}), "the Enabled switch again");
    // The first switch's write is already among the history lines, so the next one to come belongs
    // to the second switch, and reading can end there.
    VelmoProgram::readLines(*monitor, std::chrono::seconds(20), [&](std::string_view line) {
        lines.emplace_back(line);
        return line.find("\"file-written\"") != std::string_view::npos;
    });
    std::vector<std::uint64_t> sequences = sequencesOf(lines);
    ASSERT_GT(before, 0u) << "nothing of the history";
    ASSERT_GT(sequences.size(), before) << "nothing after the history";
    // A fresh device's journal numbers from 1; every event once, none skipped.
    for (std::size_t index = 0; index < sequences.size(); ++index)
        EXPECT_EQ(sequences[index], index + 1) << lines[index];
    auto seen = [&](const char* kind, const char* name) {
        // Searches only the history part, so an event that came over the bus cannot pass for one
        // from the journal.
        return std::any_of(lines.begin(), lines.begin() + historyLines, [&](const std::string& line) {
            json event = json::parse(line, nullptr, false);
            return event.is_object() && event.value("kind", "") == kind &&
                   event.value("name", "").find(name) != std::string::npos;
        });
    };
    EXPECT_TRUE(seen("process-started", "velmo-settings")) << "the boot, from the journal";
    EXPECT_TRUE(seen("file-written", "lan.kavor.velmo.prefs.plist")) << "the first switch, from the journal";

    ASSERT_TRUE(device.interrupt());
    Outcome stopped = VelmoProgram::run(
        {"monitor", "--root", device.root().string(), "--history", "--kind", "file-written"});
    EXPECT_EQ(stopped.status, 0) << stopped.output;
    EXPECT_NE(stopped.output.find("the device is not running; that was its journal"), std::string::npos);
    std::istringstream printed(stopped.output);
    int writes = 0;
    for (std::string line; std::getline(printed, line);) {
        // The monitor's remarks about itself are not events, so the filter by kind does not apply
        // to them.
        if (line.starts_with("velmo monitor:"))
            continue;
        EXPECT_NE(line.find(" file-written "), std::string::npos) << line;
        writes += line.find("lan.kavor.velmo.prefs.plist") != std::string::npos;
    }
    // One write for the switch going off and one for it going on again; the journal kept both
    // although the device has stopped.
    EXPECT_EQ(writes, 2) << stopped.output;
    EXPECT_NE(VelmoProgram::run({"monitor", "--root", device.root().string()}).status, 0)
        << "without --history there is nothing to follow";
}

TEST(Launcher, HelpListsEveryCommand) {
    Outcome help = VelmoProgram::run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"velmo run", "velmo ctl", "velmo monitor", "velmo defaults", "velmo reset"})
        EXPECT_NE(help.output.find(command), std::string::npos) << command << " in\n" << help.output;
    Outcome unknown = VelmoProgram::run({"frobnicate"});
    EXPECT_NE(unknown.output.find("no command frobnicate"), std::string::npos) << unknown.output;
}

// The app picker lists the apps SpringBoard knows, which reach Settings over the bus.
void expectTheAppPickerLists(const RunningDevice& device, const std::string& app) {
    // Starts from the root pane and leaves the device in the picker. The list gets longer than the
    // usual wait because its content has to come from another process, which makes this a check
    // that SpringBoard and Settings can talk.
    expectDone(device.ctl({"tap", "Notification Filter"}), "the filter list");
    device.ctl({"tap", "OK"}); // The reminder, when it shows.
    expectDone(device.ctl({"tap", "New"}), "the New button");
    expectDone(device.ctl({"wait", app, "--timeout", "20"}), "the picker's apps");
}

// Characters that mean something in a bus address or its configuration file, and a root
// whose bus socket path is longer than dbus-daemon takes though the kernel would.
TEST(Launcher, RootsWithOddCharactersAndLongPathsBoot) {
    SKIP_WITHOUT_FULL_BUILD();
    testsupport::TemporaryFolder probe;
    // The part below the root has 29 characters. A name is as long as the wanted path less the
    // part before it and these 29: with a base of 30, a path of 100 needs 100 - 30 - 29 = 41
    // letters.
    const std::size_t socketSuffix = std::string("/var/run/velmo-bus/bus.socket").size();
    const std::size_t base = probe.path().native().size() + 1;
    // In a bus address the comma, semicolon, equals sign and percent sign have meanings of their
    // own, and in the XML configuration the ampersand and angle brackets do. The quote and the
    // blanks would trip a command line put together as text.
    std::vector<std::string> names = {"a root's 100% odd; a=b, c&d <e>"};
    // Linux has room for 108 bytes in a socket address, the closing null included, so 107 is the
    // longest path the kernel takes.
    for (std::size_t socketLength : {100u, 107u})
        names.push_back(std::string(socketLength - base - socketSuffix, 'r'));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RunningDevice device(name);
        // The names were measured with another temporary folder. If this device's folder had a
        // path of a different length, the socket paths would miss the lengths under test, so the
        // test stops here.
        ASSERT_EQ(device.base().native().size() + 1, base);
        ASSERT_TRUE(device.boot());
        expectDone(device.ctl({"wait", "Enabled"}), "the root pane");
        expectTheAppPickerLists(device, "Mail");
        auto status = device.interrupt();
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
}

// A row above the visible part, a text with blanks around it and the scroll verb, as a
// person reaches them with a finger.
TEST(Launcher, CtlReachesRowsAboveAndTextsWithBlanks) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    expectDone(device.ctl({"wait", "Enabled"}), "the root pane");
    expectDone(device.ctl({"scroll", "bottom"}), "scrolling to the bottom");
    // wait looks only at what is visible and does not scroll, so it has to fail here, while tap
    // below finds the same row by scrolling up to it.
    EXPECT_EQ(device.ctl({"wait", "Banners", "--timeout", "1"}).status, 1)
        << "Banners is above the visible part";
    expectDone(device.ctl({"tap", "Banners"}), "a row above the visible part");
    expectDone(device.ctl({"wait", "Custom Banners"}), "the Banners pane");
    expectDone(device.ctl({"back"}), "back to the root pane");

    expectDone(device.ctl({"scroll", "top"}), "scrolling to the top");
    expectDone(device.ctl({"tap", "Do Not Disturb Keywords"}), "the keyword list");
    expectDone(device.ctl({"tap", "New"}), "a new keyword");
    // The blanks must survive being stored and shown, as the plain text of the screen proves. Only
    // the comparison trims: wait finds the row without blanks, and tap with a single one in front.
    expectDone(device.ctl({"type", "  call me  "}), "typing a keyword with blanks");
    expectDone(device.ctl({"tap", "OK"}), "confirming it");
    expectDone(device.ctl({"wait", "call me"}), "the keyword by its trimmed text");
    Outcome text = device.ctl({"screen", "--text"});
    EXPECT_NE(text.output.find("  call me  "), std::string::npos) << text.output;
    expectDone(device.ctl({"tap", " call me"}), "the row by its trimmed text");
}

TEST(Launcher, HelpGoesToStandardOutput) {
    const std::vector<std::vector<std::string>> asked = {
        {"--help"},
        {"run", "--help"},
        {"monitor", "--help"},
        {"ctl", "--help"},
        {"ctl", "help"},
        {"ctl", "tap", "--help"},
        {"ctl", "scroll", "--help"},
        {"ctl", "url", "--help"},
        {"ctl", "wait", "--help"},
    };
    for (const auto& arguments : asked) {
        // With errors inherited, the outcome holds standard output alone. Were they captured as in
        // the other tests, a usage text on the error output would pass unnoticed.
        Outcome outcome =
            VelmoProgram::run(arguments, std::chrono::seconds(20), launcher::ChildProcess::Errors::Inherited);
        EXPECT_EQ(outcome.status, 0) << arguments.front() << " " << arguments.back();
        EXPECT_NE(outcome.output.find("usage:"), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("velmo "), std::string::npos) << outcome.output;
    }
}

// The name under which device.host() is asked for the bus daemon's process.
constexpr const char* busDaemon = "/usr/bin/dbus-daemon";

// The bus address the ticket gives `velmo ctl` and `velmo monitor`.
std::string ticketBus(const RunningDevice& device) {
    std::ifstream file(device.root() / fs::path(device::ticketPath).relative_path());
    // A ticket that is missing, cut short or without a bus gives an empty string instead of an
    // exception, so this can be called in a loop while the launcher restarts things.
    json ticket = json::parse(file, nullptr, false);
    return ticket.is_object() ? ticket.value("bus", "") : "";
}

bool isGone(pid_t pid) {
    // ESRCH is the one error that means there is no such process; a refused permission would mean
    // that it exists. A zombie still counts as existing, so true also shows that its parent has
    // reaped it.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// SIGKILL of the bus daemon: the launcher reaps it, brings the user interface down and
// back on a new bus, and tells `velmo ctl` the new address; SpringBoard and Settings
// talk again and the user's settings stay.
TEST(Launcher, ADeadBusBringsTheDeviceBackOnANewBus) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    expectDone(device.ctl({"set", "Enabled", "off"}), "the Enabled switch");
    // The address is noted before the kill, since a changed ticket is how the test learns that the
    // launcher has a new bus. The monitor is started before it too, so that it has to live through
    // the change.
    const std::string oldBus = ticketBus(device);
    auto monitor = startMonitor(device);
    ASSERT_TRUE(monitor);
    auto daemon = device.host(busDaemon);
    ASSERT_TRUE(daemon);
    ::kill(*daemon, SIGKILL);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ticketBus(device) == oldBus && std::chrono::steady_clock::now() < deadline)
        ::poll(nullptr, 0, 50);
    EXPECT_NE(ticketBus(device), oldBus) << "the ticket still names the dead bus";
    EXPECT_TRUE(isGone(*daemon)) << "the dead daemon was left a zombie";
    auto newDaemon = device.host(busDaemon);
    ASSERT_TRUE(newDaemon);
    // A different pid shows a newly started daemon and not a stale entry for the dead one.
    EXPECT_NE(*newDaemon, *daemon);
    expectDone(device.ctl({"wait", "Enabled", "--timeout", "60"}), "the root pane on the new bus");
    EXPECT_EQ(storedBoolean(device, "enabled"), false);
    // The monitor started before followed the device to its new bus.
    expectDone(device.ctl({"set", "Enabled", "on"}), "the Enabled switch on the new bus");
    bool followed = false, written = false;
    VelmoProgram::readLines(*monitor, std::chrono::seconds(20), [&](std::string_view line) {
        followed = followed || line.find("velmo monitor: the device's bus ended") != std::string_view::npos;
        // The write counts only after the monitor has said that the bus ended. A line still
        // waiting from the old bus therefore cannot pass for proof that it follows the new one.
        written = followed && line.find(" file-written ") != std::string_view::npos &&
                  line.find("lan.kavor.velmo.prefs.plist") != std::string_view::npos;
        return written;
    });
    EXPECT_TRUE(followed);
    EXPECT_TRUE(written);
    EXPECT_FALSE(monitor->hasExited());
    expectTheAppPickerLists(device, "Mail");
    EXPECT_FALSE(device.launcher().hasExited());
}

// When no new bus can be started, the device stops, saying why, and leaves nothing running.
TEST(Launcher, ABusThatCannotComeBackStopsTheDeviceSayingWhy) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    // Errors are captured because the reason for the stop, checked below, is read from the
    // launcher's lines.
    ASSERT_TRUE(device.boot({}, launcher::ChildProcess::Errors::Captured));
    const pid_t backboardd = std::stoi(recordedPid(device));
    const fs::path busFolder = device.root() / fs::path(device::busFolderPath).relative_path();
    // The running daemon does not mind its folder being renamed, as it already holds its socket.
    // Only a new start looks the path up again and finds a link there, so the failure comes
    // exactly when the bus has to be replaced.
    fs::rename(busFolder, device.root() / "var/run/moved-aside");
    fs::create_symlink(device.root() / "var/run/moved-aside", busFolder);
    auto daemon = device.host(busDaemon);
    ASSERT_TRUE(daemon);
    ::kill(*daemon, SIGKILL);

    // The display says why for a while; Ctrl-C ends the launcher at once.
    ASSERT_TRUE(device.waitForLine("velmo run: the device stopped", std::chrono::seconds(60)));
    auto status = device.interrupt();
    // No line is expected to match this text. The wait is there for what it does on the way: it
    // collects the rest of the output in lines(), for at most five seconds.
    device.waitForLine("\x01 the output's end", std::chrono::seconds(5));
    std::string output;
    for (const std::string& line : device.lines())
        output += line + "\n";
    // The exit status is 1 although it was Ctrl-C that ended the launcher: the device had already
    // failed, and a clean stop would have given 0.
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << output;
    EXPECT_NE(output.find("velmo run: the device's bus ended (signal 9) and cannot be started again: "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("velmo-bus: it is a link"), std::string::npos) << output;
    // The pid was taken while the device still ran. The stop has to end the other processes as
    // well, not only give up on the bus.
    EXPECT_TRUE(isGone(backboardd)) << "backboardd outlived the device";
    EXPECT_FALSE(fs::exists(device.root() / fs::path(device::ticketPath).relative_path()));
}

// A device root is code: a module it brings with it, whose filter names SpringBoard, is
// not loaded unless `--allow-modules` says so; the modules of this build always are.
TEST(Launcher, OnlyTheModulesVelmoRunInstalledAreLoaded) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    ASSERT_TRUE(device.interrupt());
    const fs::path modules = device.root() / "Library/MobileSubstrate/DynamicLibraries";
    // Copied in after a first boot, which made the folder, and with the filter of a module that
    // SpringBoard does load. The filter therefore cannot be the reason for skipping it; what
    // remains is who installed it.
    fs::copy_file(SUBSTRATE_FIXTURE_MODULE, modules / "Intruder.dylib");
    fs::copy_file(modules / "VelmoApplist.plist", modules / "Intruder.plist");
    const std::string intruder = "/Library/MobileSubstrate/DynamicLibraries/Intruder.dylib";
    // The same root is booted twice, and only the option differs between the cases.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "velmo-springboard: skipped: " + intruder + " was not installed by velmo run"},
        {{"--allow-modules"}, "velmo-springboard: loaded " + intruder},
    };
    for (const auto& test : cases) {
        const std::string& expected = test.second;
        SCOPED_TRACE(expected);
        ASSERT_TRUE(device.boot(test.first, launcher::ChildProcess::Errors::Captured));
        const auto& lines = device.lines();
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.starts_with(expected); }),
                  lines.end());
        // Compared as a whole line and in both cases: refusing the foreign module must not keep
        // the build's own one out, nor may allowing it push that one aside.
        EXPECT_NE(
            std::find(
                lines.begin(), lines.end(),
                "velmo-springboard: loaded /Library/MobileSubstrate/DynamicLibraries/VelmoApplist.dylib"),
            lines.end());
        expectTheAppPickerLists(device, "Mail");
        ASSERT_TRUE(device.interrupt());
    }
}

// A tap that starts a download holds the device for as long as the download takes (up to
// 30 s by design): ctl waits for it, says so, and reports the tap as done.
TEST(Launcher, CtlWaitsForATapThatStartsADownloadAndSaysSo) {
    SKIP_WITHOUT_FULL_BUILD();
    const std::string preset = *foundation::PropertyList::serializeXML(foundation::Dictionary{
        {"Enabled", foundation::Array{foundation::Dictionary{{"sectionID", "com.example.mail"}}}}});
    // Atomic because the handler runs on the server's thread while the test reads the count. This
    // and the preset are declared before the server, so they outlive the handler that refers to
    // them.
    std::atomic<int> downloads = 0;
    http::Server slowServer{http::Server::Options{}};
    slowServer.get("/lan.kavor.velmo.prefs.plist", [&](const http::Request&) {
        ++downloads;
        // Longer than the display waits for the main thread on anything but an input.
        std::this_thread::sleep_for(std::chrono::seconds(6));
        http::Response response;
        response.setContent(preset, "application/x-plist");
        return response;
    });
    ASSERT_TRUE(slowServer.start());
    const int port = slowServer.port();

    RunningDevice device;
    ASSERT_TRUE(device.boot());
    // Changed after the boot, which is what puts the bundle into the new root, and before the tap
    // that needs the address.
    const fs::path info = device.root() / "Library/PreferenceBundles/VelmoPrefs.bundle/Info.plist";
    auto bundleInfo = foundation::PropertyListFile::readHost(info);
    bundleInfo.dictionary.set("VLMPresetServerURL",
                              "http://127.0.0.1:" + std::to_string(port) + "/lan.kavor.velmo.prefs.plist");
    ASSERT_TRUE(foundation::PropertyListFile::writeHost(info, bundleInfo.dictionary));
    expectDone(device.ctl({"wait", "Enabled"}), "the root pane");

    Outcome tapped = device.ctl({"tap", "Import from Server"});
    EXPECT_EQ(tapped.status, 0) << tapped.output;
    EXPECT_NE(tapped.output.find("the device is busy (a download there takes up to 30 s); waiting for it"),
              std::string::npos)
        << tapped.output;
    // Exactly one download: ctl waited for the answer to its tap. Had it given up and tapped
    // again, the server would have been asked twice.
    EXPECT_EQ(downloads.load(), 1);
    // The stored file must equal the served bytes, so the import keeps the download as it came
    // instead of writing it out anew.
    EXPECT_EQ(foundation::FileSystem::read(
                  device.root() / "var/mobile/Library/Preferences/lan.kavor.velmo.server.plist", 1 << 20)
                  .value(),
              preset);
}

// A main file the user made private stays private when a switch rewrites it.
TEST(Launcher, ARewrittenPreferenceFileKeepsItsMode) {
    SKIP_WITHOUT_FULL_BUILD();
    RunningDevice device;
    ASSERT_TRUE(device.boot());
    expectDone(device.ctl({"set", "Enabled", "off"}), "the Enabled switch");
    const fs::path file = device.root() / preferencesFile;
    // The first switch made sure that the file exists, so its mode can be narrowed to the owner. A
    // rewrite that puts a new file in the old one's place would lose this mode unless it carries
    // it over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    expectDone(device.ctl({"set", "Enabled", "on"}), "the Enabled switch again");
    EXPECT_EQ(storedBoolean(device, "enabled"), true);
    // The mask leaves out special bits such as setuid, so only the read, write and execute
    // permissions are compared.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Mistyped files are named at once, not found missing later.
TEST(Launcher, AFileThatIsNotThereIsSaidToBeMissing) {
    SKIP_WITHOUT_FULL_BUILD();
    Outcome server = VelmoProgram::run({"run", "--preset-server", "/nonexistent/preset.plist"});
    // 64 is the customary status for wrong usage, as the path is an argument of `velmo run`
    // checked before a boot. The same mistake given to `velmo ctl preset` is a failed command on a
    // running device, with status 1.
    EXPECT_EQ(server.status, 64);
    EXPECT_NE(server.output.find("--preset-server: /nonexistent/preset.plist does not exist"),
              std::string::npos)
        << server.output;

    RunningDevice device;
    ASSERT_TRUE(device.boot());
    Outcome preset = device.ctl({"preset", "/nonexistent/preset.plist"});
    EXPECT_EQ(preset.status, 1);
    EXPECT_NE(preset.output.find("/nonexistent/preset.plist does not exist"), std::string::npos)
        << preset.output;
}

TEST(Launcher, CommandsCheckTheirArguments) {
    // Mixes unknown commands and options, missing values and values that cannot be read, such as
    // "soon" for a number of seconds. No device runs here and no full build is asked for, so each
    // has to be turned down from its arguments alone, with 64 and not the 1 of a command that
    // failed.
    const std::vector<std::vector<std::string>> malformed = {
        {"run", "--port", "http"},
        {"run", "--language", "fr"},
        {"run", "--root"},
        {"ctl", "tap"},
        {"ctl", "fly", "away"},
        {"ctl", "wait", "Velmo", "--timeout", "soon"},
        {"frobnicate"},
        {"reset", "--keep"},
        {"defaults", "read-type", "lan.kavor.velmo.prefs"},
        {"monitor", "--kind"},
        {"monitor", "--kind", "everything"},
        {"run", "--preset-server", "/nonexistent/preset.plist"},
    };
    for (const auto& arguments : malformed)
        EXPECT_EQ(VelmoProgram::run(arguments).status, 64) << arguments.front() << " " << arguments.back();
}

} // namespace
