#include "hosts/velmo/RunCommand.h"

#include "hosts/common/DeviceLanguage.h"
#include "hosts/device/BuildOutputs.h"
#include "hosts/device/BundleInstallation.h"
#include "hosts/device/DeviceInstallation.h"
#include "hosts/device/DevicePaths.h"
#include "hosts/device/DeviceTicket.h"
#include "hosts/device/PresetServer.h"
#include "hosts/velmo/CommandLine.h"
#include "hosts/velmo/DeviceLock.h"
#include "hosts/velmo/JournalService.h"
#include "hosts/velmo/Launchd.h"
#include "hosts/velmo/StoppedDisplay.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/http/ListeningSocket.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace launcher::runcommand {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::Result;

namespace {

constexpr std::size_t tokenBytes = 32;
constexpr int usageStatus = 64;
constexpr const char* usage =
    "usage: velmo run [--root DIR] [--port N] [--language en|zh-Hans] [--preset-server FILE] "
    "[--allow-modules] [--bundle DIR]...\n"
    "  boots the simulated device and prints the display's address; the hosts load only the\n"
    "  modules this build installed, unless --allow-modules lets them load any the root holds;\n"
    "  --bundle installs another preference bundle made of specifier files, string tables and pictures\n";
// The key of the installed bundle's Info.plist that names the preset address.
constexpr const char* presetAddressKey = "VLMPresetServerURL";

struct RunOptions {
    fs::path root;
    // None: the default port, outside the ephemeral range; 0: one the kernel picks.
    std::optional<int> port;
    // The device's language from now on; without it the device keeps the one it has.
    std::optional<std::string> language;
    // The file the stand-in preset server serves, if any.
    std::optional<fs::path> presetFile;
    // Whether the hosts may load modules that this build did not install.
    bool allowModules = false;
    // Other preference bundles (specifier files, string tables, pictures) to install.
    std::vector<fs::path> bundles;
};

Result<RunOptions> parseOptions(const std::vector<std::string>& arguments) {
    CommandLine commandLine(arguments);
    RunOptions options;
    auto root = commandLine.takeRoot();
    if (!root)
        return root.error();
    options.root = *root;
    auto port = commandLine.takeOption("--port");
    if (!port)
        return port.error();
    if (*port) {
        const std::string& text = **port;
        int number = -1;
        auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (failure != std::errc() || end != text.data() + text.size() || number < 0 || number > 65535)
            return Error{Error::Kind::Invalid, "--port needs a port number (0 for a free one)"};
        options.port = number;
    }
    auto language = commandLine.takeOption("--language");
    if (!language)
        return language.error();
    options.language = *language;
    if (options.language && !devicelanguage::isOffered(*options.language))
        return Error{Error::Kind::Invalid, "--language is en or zh-Hans"};
    auto presetFile = commandLine.takeOption("--preset-server");
    if (!presetFile)
        return presetFile.error();
    if (*presetFile) {
        options.presetFile = fs::absolute(**presetFile);
        // Served afresh on every request, so it may change later; but one that is not
        // there at all is a mistyped name, better said now than as a 404 later.
        std::error_code error;
        if (!fs::is_regular_file(*options.presetFile, error))
            return Error{Error::Kind::Invalid,
                         "--preset-server: " + options.presetFile->string() +
                             (fs::exists(*options.presetFile, error) ? " is not a file" : " does not exist")};
    }
    options.allowModules = commandLine.takeFlag("--allow-modules");
    while (true) {
        auto bundle = commandLine.takeOption("--bundle");
        if (!bundle)
            return bundle.error();
        if (!*bundle)
            break;
        options.bundles.push_back(fs::absolute(**bundle));
    }
    if (!commandLine.words().empty())
        return Error{Error::Kind::Invalid, "unexpected argument " + commandLine.words().front()};
    return options;
}

// 32 random bytes as hexadecimal text, new on every boot.
Result<std::string> randomToken() {
    std::ifstream random("/dev/urandom", std::ios::binary);
    unsigned char bytes[tokenBytes];
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        return Error{Error::Kind::Io, "cannot read /dev/urandom"};
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += digits[byte >> 4];
        token += digits[byte & 0xf];
    }
    return token;
}

// How long a port still held by the hosts of a run that just stopped may take to come
// free (they end when their launcher does).
constexpr auto portReleaseWait = std::chrono::seconds(2);
constexpr auto portRetryInterval = std::chrono::milliseconds(50);

// The display's listening socket, bound once for the device's whole run.
Result<http::ListeningSocket> bindDisplayPort(std::optional<int> port) {
    if (!port)
        return http::ListeningSocket::bindDefault();
    const auto deadline = std::chrono::steady_clock::now() + portReleaseWait;
    while (true) {
        auto socket = http::ListeningSocket::bind(*port);
        if (socket || socket.error().kind != Error::Kind::Refused ||
            std::chrono::steady_clock::now() >= deadline)
            return socket;
        std::this_thread::sleep_for(portRetryInterval);
    }
}

// SIGINT and SIGTERM stop the device, SIGCHLD tells of a process that ended; all
// arrive through one descriptor that the supervision loop polls.
int blockDeviceSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGCHLD})
        sigaddset(&signals, signal);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    return ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Everything one boot needs, in the order it is made; members end in reverse order,
// so the hosts stop before the bus and the lock goes last.
class Boot {
public:
    Result<void> start(const RunOptions& options);
    Result<void> supervise() { return launchd_->run(); }
    // Ends the device for good: the user interface stops, and the display's address says
    // why for a while (until Ctrl-C) before the launcher exits.
    void giveUp(const std::string& reason);
    ~Boot() {
        if (ticketCreated_)
            device::DeviceTicket::remove();
    }

private:
    Result<void> claimRoot(const fs::path& root);
    Result<void> startDevice(const device::BuildOutputs& build, const RunOptions& options);
    Result<void> startPresetServer(const fs::path& file);
    Result<void> busStarted(const std::string& address);

    std::optional<DeviceLock> lock_;
    // Kept by the launcher for as long as it runs, so the port is never free meanwhile.
    std::optional<http::ListeningSocket> display_;
    int signals_ = -1;
    // The modules the hosts may load.
    foundation::TrustedCode trustedCode_;
    std::unique_ptr<device::PresetServer> presetServer_;
    // Before launchd, which journals the hosts' ends as it stops them.
    std::unique_ptr<JournalService> journal_;
    std::unique_ptr<Launchd> launchd_;
    device::DeviceTicket ticket_;
    bool ticketCreated_ = false;
};

// Takes the root's lock, so no other launcher uses the device meanwhile.
Result<void> Boot::claimRoot(const fs::path& root) {
    auto runFolder = foundation::FolderHandle::inDeviceRoot(device::runFolderPath,
                                                            foundation::FolderHandle::Missing::Create);
    if (!runFolder)
        return runFolder.error();
    auto lock = DeviceLock::acquire(*runFolder, fs::path(device::lockPath).filename().string());
    if (!lock) {
        if (lock.error().kind != Error::Kind::Refused)
            return lock.error();
        return Error{Error::Kind::Refused, "another `velmo run` is using the device at " + root.string() +
                                               "; stop it first (Ctrl-C) or choose another --root"};
    }
    lock_.emplace(std::move(*lock));
    // A ticket left by a launcher that did not end cleanly: the lock says it is gone.
    device::DeviceTicket::remove();
    // No process of the device runs yet, so every temporary file there is a killed
    // writer's.
    for (std::string_view devicePath : device::rewrittenFolderPaths) {
        if (auto folder = foundation::FolderHandle::inDeviceRoot(devicePath))
            foundation::FileSystem::removeLeftTemporaryFiles(*folder);
    }
    return {};
}

Result<void> Boot::start(const RunOptions& options) {
    auto build = device::BuildOutputs::ofRunningExecutable();
    if (!build)
        return build.error();
    if (auto missing = build->firstMissing())
        return Error{Error::Kind::Missing, "this build is incomplete: " + missing->string() +
                                               " is missing (build the `velmo` target)"};
    bool firstUse = device::deviceinstallation::isFirstUse(options.root);
    foundation::DeviceRoot::setCurrent(options.root);
    if (auto claimed = claimRoot(options.root); !claimed)
        return claimed;
    auto display = bindDisplayPort(options.port);
    if (!display)
        return Error{display.error().kind, "the display cannot listen: " + display.error().message +
                                               (options.port && display.error().kind == Error::Kind::Refused
                                                    ? " (stop it, or choose another --port)"
                                                    : "")};
    display_.emplace(std::move(*display));
    auto installed = device::deviceinstallation::install(*build, firstUse);
    if (!installed)
        return installed.error();
    trustedCode_ = options.allowModules ? foundation::TrustedCode::anyModule() : std::move(*installed);
    for (const fs::path& bundle : options.bundles) {
        auto installed = device::bundleinstallation::install(bundle);
        if (!installed)
            return installed.error();
        std::fprintf(stderr, "velmo run: installed the bundle %s\n", installed->c_str());
    }
    if (options.language) {
        if (auto chosen = devicelanguage::choose(*options.language); !chosen)
            return chosen;
    }
    if (options.presetFile) {
        if (auto serving = startPresetServer(*options.presetFile); !serving)
            return serving;
    }
    return startDevice(*build, options);
}

// On the settings' port 88 when this user may bind it, else on a free port. Either way
// the freshly installed bundle is told the address, so "Import from Server" finds it.
Result<void> Boot::startPresetServer(const fs::path& file) {
    auto server = device::PresetServer::start(file);
    if (!server)
        server = device::PresetServer::start(file, 0);
    if (!server)
        return server.error();
    presetServer_ = std::move(*server);
    std::string info = std::string(device::bundlePath) + "/Info.plist";
    foundation::Dictionary settings = foundation::PropertyListFile::read(info).dictionary;
    settings.set(presetAddressKey, presetServer_->address());
    if (auto written = foundation::PropertyListFile::write(info, settings); !written)
        return written;
    std::fprintf(stderr, "velmo run: serving %s at %s\n", file.c_str(), presetServer_->address().c_str());
    return {};
}

Result<void> Boot::startDevice(const device::BuildOutputs& build, const RunOptions& options) {
    auto token = randomToken();
    if (!token)
        return token.error();
    auto journal = Journal::open(*foundation::DeviceRoot::resolve(device::journalFolderPath), *token,
                                 foundation::Recorder::monotonicClockMilliseconds());
    if (!journal)
        return journal.error();
    journal_ = std::make_unique<JournalService>(std::move(*journal));
    ticket_ = device::DeviceTicket{display_->port(), *token, "", ::getpid()};
    signals_ = blockDeviceSignals();
    // The bus folder is the launcher's own: a link in its place is refused, not followed.
    fs::path busFolder =
        *foundation::DeviceRoot::resolve(device::runFolderPath) / fs::path(device::busFolderPath).filename();
    Launchd::Configuration configuration{
        .build = build,
        .root = options.root,
        .busFolder = busFolder,
        .busStarted = [this](const std::string& address) { return busStarted(address); },
        .displaySocket = display_->descriptor(),
        .trustedCode = trustedCode_,
        .token = *token,
        .journal = journal_.get(),
    };
    launchd_ = std::make_unique<Launchd>(std::move(configuration), signals_);
    if (auto booted = launchd_->boot(); !booted)
        return booted;
    if (auto created = ticket_.create(); !created)
        return created;
    ticketCreated_ = true;
    std::printf("%s\n", ticket_.displayAddress().c_str());
    std::fflush(stdout);
    return {};
}

// The journal follows the device to every bus it gets; so does the ticket, through which
// `velmo ctl` and `velmo monitor` find the bus.
Result<void> Boot::busStarted(const std::string& address) {
    if (auto joined = journal_->join(address); !joined)
        return joined;
    ticket_.busAddress = address;
    return ticketCreated_ ? ticket_.replace() : Result<void>();
}

void Boot::giveUp(const std::string& reason) {
    launchd_.reset();
    if (!display_)
        return;
    std::fprintf(stderr,
                 "velmo run: the device stopped; its display says so for %lld seconds (Ctrl-C ends it)\n",
                 static_cast<long long>(stoppeddisplay::gracePeriod.count()));
    stoppeddisplay::answer(display_->descriptor(), reason, signals_);
}

} // namespace

int main(const std::vector<std::string>& arguments) {
    if (CommandLine(arguments).takeHelp()) {
        std::printf("%s", usage);
        return 0;
    }
    auto options = parseOptions(arguments);
    if (!options) {
        std::fprintf(stderr, "velmo run: %s\n%s", options.error().message.c_str(), usage);
        return usageStatus;
    }
    Boot boot;
    Result<void> result = boot.start(*options);
    if (result) {
        result = boot.supervise();
        if (!result)
            boot.giveUp(result.error().message);
    }
    if (!result) {
        std::fprintf(stderr, "velmo run: %s\n", result.error().message.c_str());
        return 1;
    }
    return 0;
}

} // namespace launcher::runcommand
