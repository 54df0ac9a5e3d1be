#include "hosts/velmo/Launchd.h"

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FolderHandle.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace launcher {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::Result;

namespace {

constexpr auto startTimeout = std::chrono::seconds(30);
constexpr auto waitTurn = std::chrono::milliseconds(50);
constexpr auto idleTurn = std::chrono::seconds(1);
// More crashes than this within the window: a host that cannot run, so give up.
constexpr std::size_t maxRestarts = 5;
constexpr auto restartWindow = std::chrono::seconds(60);

fs::path devicePath(std::string_view path) {
    return *foundation::DeviceRoot::resolve(path);
}

// Written beside and moved into place, so the device's killall never reads half an id.
Result<void> recordPid(std::string_view path, pid_t pid) {
    auto folder = foundation::FolderHandle::inDeviceRoot(fs::path(path).parent_path().string());
    if (!folder)
        return folder.error();
    return foundation::FileSystem::writeAtomically(*folder, fs::path(path).filename().string(),
                                                   std::to_string(pid) + "\n");
}

void forgetPid(std::string_view path) {
    if (auto folder = foundation::FolderHandle::inDeviceRoot(fs::path(path).parent_path().string()))
        (void)folder->remove(fs::path(path).filename().string());
}

// What the page and the terminal call a host when they say why the device stopped.
std::string plainName(const std::string& host) {
    if (host == "velmo-settings")
        return "The Settings app (velmo-settings)";
    if (host == "velmo-springboard")
        return "SpringBoard (velmo-springboard)";
    return host;
}

} // namespace

Launchd::Launchd(Configuration configuration, int signals)
    : configuration_(std::move(configuration)), signals_(signals) {}

Launchd::~Launchd() {
    stopUserInterface();
}

Result<void> Launchd::boot() {
    if (auto started = startBus(); !started)
        return started;
    return startUserInterface();
}

Result<void> Launchd::run() {
    while (!stopRequested_) {
        turn(idleTurn);
        if (stopRequested_)
            break;
        // The bus first: hosts that lost it may end too, and restarting them on a bus
        // that is gone would only fail.
        Result<void> back;
        if (bus_.hasExited())
            back = restartOnNewBus();
        else if (ChildProcess* ended = firstExited())
            back = respring(*ended);
        // A bus that ended while the user interface was coming back.
        if (!back && bus_.hasExited() && !stopRequested_)
            back = restartOnNewBus();
        if (!back)
            return back;
    }
    return {};
}

Result<void> Launchd::startBus() {
    auto address = bus_.start(configuration_.busFolder);
    if (!address)
        return address.error();
    if (configuration_.journal)
        configuration_.journal->record(foundation::Recorder::kindProcessStarted, "dbus-daemon",
                                       {{"pid", static_cast<std::int64_t>(bus_.pid())}});
    return configuration_.busStarted ? configuration_.busStarted(*address) : Result<void>();
}

Result<void> Launchd::restartOnNewBus() {
    std::string how = bus_.exitDescription();
    std::optional<Error> startFailure;
    for (;;) {
        if (startFailure) {
            std::fprintf(stderr, "velmo: the new bus did not start (%s); trying again\n",
                         startFailure->message.c_str());
        } else {
            std::fprintf(stderr, "velmo: the device's bus ended (%s); restarting the device on a new bus\n",
                         how.c_str());
            if (configuration_.journal)
                configuration_.journal->record(
                    foundation::Recorder::kindProcessExited, "dbus-daemon",
                    {{"pid", static_cast<std::int64_t>(bus_.pid())}, {"status", how}});
        }
        if (!mayRestartAgain()) {
            if (startFailure)
                return Error{startFailure->kind,
                             "the device's bus ended (" + how +
                                 ") and cannot be started again: " + startFailure->message};
            return Error{Error::Kind::Refused, "the device's bus keeps ending (" + how + "); giving up"};
        }
        stopUserInterface();
        if (auto started = startBus(); !started) {
            startFailure = started.error();
            // A new daemon that ended before it was ready is one more bus that ended.
            if (bus_.hasExited()) {
                how = bus_.exitDescription();
                startFailure.reset();
            }
            continue;
        }
        startFailure.reset();
        auto started = startUserInterface();
        if (started)
            std::fprintf(stderr, "velmo: the device is back on a new bus\n");
        // Unless the new bus ended too while the user interface came back.
        if (started || !bus_.hasExited() || stopRequested_)
            return started;
        how = bus_.exitDescription();
    }
}

bool Launchd::mayRestartAgain() {
    auto now = std::chrono::steady_clock::now();
    while (!restarts_.empty() && now - restarts_.front() > restartWindow)
        restarts_.pop_front();
    restarts_.push_back(now);
    return restarts_.size() <= maxRestarts;
}

Result<void> Launchd::startUserInterface() {
    const std::string root = configuration_.root.string();
    const std::string& bus = bus_.address();
    // A host loads only the modules this record allows; the root cannot forge it.
    const std::string trustedCode = std::string(foundation::TrustedCode::environmentVariable) + "=" +
                                    configuration_.trustedCode.environmentValue();
    if (auto started = startHost(backboardd_, "backboardd", devicePath(device::backboarddPath), {}); !started)
        return started;
    if (auto recorded = recordPid(device::backboarddPidPath, backboardd_->pid()); !recorded)
        return recorded;
    if (auto started = startHost(springBoard_, "velmo-springboard", configuration_.build.springBoardHost,
                                 {"--root", root, "--bus", bus}, {.environment = {trustedCode}});
        !started)
        return started;
    if (auto ready = waitUntil([this] { return ready_.contains(springBoard_.get()); }, "SpringBoard"); !ready)
        return ready;
    // The token travels in the environment, which only this user can read, never on the
    // command line, which every user of the machine can.
    if (auto started = startHost(settings_, "velmo-settings", configuration_.build.settingsHost,
                                 {"--root", root, "--bus", bus, "--listen-fd",
                                  std::to_string(ChildProcess::passedDescriptorNumber)},
                                 {.environment = {"VELMO_DISPLAY_TOKEN=" + configuration_.token, trustedCode},
                                  .passedDescriptor = configuration_.displaySocket});
        !started)
        return started;
    // The host says it is ready once its display serves on the socket.
    return waitUntil([this] { return ready_.contains(settings_.get()); }, "Settings");
}

// Settings first, backboardd last, as the device tears its user interface down.
void Launchd::stopUserInterface() {
    for (std::unique_ptr<ChildProcess>* host : {&settings_, &springBoard_, &backboardd_}) {
        if (*host) {
            (*host)->stop();
            handOnOutput(**host);
            journal(foundation::Recorder::kindProcessExited, **host,
                    {{"status", (*host)->exitDescription()}});
            ready_.erase(host->get());
            host->reset();
        }
    }
    forgetPid(device::backboarddPidPath);
}

Result<void> Launchd::respring(const ChildProcess& ended) {
    std::fprintf(stderr, "velmo: %s ended (%s); restarting the user interface\n", ended.name().c_str(),
                 ended.exitDescription().c_str());
    // A respring ends backboardd on purpose, as often as the user likes; a host that
    // keeps ending by itself is given up on.
    if (&ended != backboardd_.get() && !mayRestartAgain())
        return Error{Error::Kind::Refused,
                     plainName(ended.name()) + " ended unexpectedly " + std::to_string(restarts_.size()) +
                         " times within a minute (the last time: " + ended.exitDescription() +
                         "), so the device was stopped"};
    stopUserInterface();
    if (auto started = startUserInterface(); !started)
        return started;
    std::fprintf(stderr, "velmo: the user interface is back\n");
    return {};
}

Result<void> Launchd::startHost(std::unique_ptr<ChildProcess>& slot, std::string name,
                                const fs::path& program, const std::vector<std::string>& arguments,
                                ChildProcess::Options options) {
    auto child = ChildProcess::start(std::move(name), program, arguments, std::move(options));
    if (!child)
        return child.error();
    slot = std::move(*child);
    journal(foundation::Recorder::kindProcessStarted, *slot, {{"program", program.string()}});
    return {};
}

void Launchd::journal(const char* kind, const ChildProcess& process, foundation::Dictionary details) {
    if (configuration_.journal == nullptr)
        return;
    details.set("pid", static_cast<std::int64_t>(process.pid()));
    configuration_.journal->record(kind, process.name(), std::move(details));
}

Result<void> Launchd::waitUntil(const std::function<bool()>& isReady, const std::string& what) {
    auto deadline = std::chrono::steady_clock::now() + startTimeout;
    while (!isReady()) {
        if (stopRequested_)
            return Error{Error::Kind::Refused, "stopped while " + what + " was starting"};
        if (bus_.hasExited())
            return Error{Error::Kind::Io, "the device's bus ended (" + bus_.exitDescription() + ") while " +
                                              what + " was starting"};
        if (ChildProcess* ended = firstExited())
            return Error{Error::Kind::Io, ended->name() + " ended (" + ended->exitDescription() + ") while " +
                                              what + " was starting"};
        if (std::chrono::steady_clock::now() >= deadline)
            return Error{Error::Kind::Timeout,
                         what + " did not start within " + std::to_string(startTimeout.count()) + " seconds"};
        turn(waitTurn);
    }
    return {};
}

void Launchd::turn(std::chrono::milliseconds timeout) {
    JournalService* journal = configuration_.journal;
    std::vector<pollfd> descriptors{{signals_, POLLIN, 0}};
    int milliseconds = static_cast<int>(timeout.count());
    if (journal) {
        descriptors.push_back(journal->pollDescriptor());
        int journalTimeout = journal->pollTimeout();
        if (journalTimeout >= 0 && journalTimeout < milliseconds)
            milliseconds = journalTimeout;
    }
    const std::size_t firstChild = descriptors.size();
    std::vector<ChildProcess*> children;
    for (ChildProcess* child : {backboardd_.get(), springBoard_.get(), settings_.get()}) {
        if (child && child->outputDescriptor() >= 0) {
            descriptors.push_back({child->outputDescriptor(), POLLIN, 0});
            children.push_back(child);
        }
    }
    int ready = ::poll(descriptors.data(), descriptors.size(), milliseconds);
    // The journal is served on every turn, so what the hosts relayed is in it before a
    // respring or a stop goes on.
    if (journal)
        journal->process();
    if (ready <= 0)
        return;
    if (descriptors[0].revents & POLLIN)
        readSignals();
    for (std::size_t index = 0; index < children.size(); ++index) {
        if (descriptors[firstChild + index].revents == 0)
            continue;
        handOnOutput(*children[index]);
    }
}

// The hosts' lines go to the launcher's standard error, so its standard output carries
// only the display's address.
void Launchd::handOnOutput(ChildProcess& child) {
    child.readOutput([this, &child](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
        if (line == child.name() + ": ready")
            ready_.insert(&child);
    });
}

void Launchd::readSignals() {
    signalfd_siginfo information{};
    while (::read(signals_, &information, sizeof information) == sizeof information) {
        if (information.ssi_signo == SIGINT || information.ssi_signo == SIGTERM)
            stopRequested_ = true;
    }
}

ChildProcess* Launchd::firstExited() {
    for (ChildProcess* child : {backboardd_.get(), springBoard_.get(), settings_.get()}) {
        if (child && child->hasExited())
            return child;
    }
    return nullptr;
}

} // namespace launcher
