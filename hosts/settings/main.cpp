// The Settings host: the Settings app with the installed preference bundles. It opens
// the Velmo pane (else the first installed entry) and runs the main run loop until SIGTERM
// or SIGINT.
//
//   velmo-settings [--root DIR] [--bus ADDRESS] [--port N | --listen-fd FD]
//
// It shows the device's language (its global preferences). Without --bus, notifications
// stay inside the process. With --port, the web display serves the screen on that port
// (0: a free one); with --listen-fd, on the listening socket the launcher passed as that
// descriptor (the launcher keeps it, so the port outlives this host). The token comes in
// the environment variable VELMO_DISPLAY_TOKEN, which only this user can read; the
// modules it may load, in VELMO_TRUSTED_CODE (none without it).

#include "hosts/common/DeviceLanguage.h"
#include "hosts/common/HostOptions.h"
#include "hosts/common/TerminationSignals.h"
#include "hosts/settings/BannerOverlay.h"
#include "hosts/settings/DeviceJournalSource.h"
#include "hosts/settings/DomainsTool.h"
#include "hosts/settings/LanguageSwitch.h"
#include "hosts/settings/MainThreadCall.h"
#include "hosts/settings/NotificationPreviewTool.h"
#include "hosts/settings/SettingsApp.h"
#include "hosts/settings/SettingsListController.h"
#include "platform/display/DisplayServer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/PropertyListCache.h"
#include "platform/foundation/PropertyListPrefetch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TrustedCode.h"
#include "platform/notify/JournalRelay.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/springboard/ApplicationIconProvider.h"
#include "platform/springboard/MainBundle.h"
#include "platform/uikit/ApplicationURLSchemes.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* preferencesFolder = "/var/mobile/Library/Preferences";

struct Options {
    HostOptions host;
    std::optional<int> displayPort;
    std::optional<int> displaySocket;
};

std::optional<int> numberUpTo(std::string_view text, int largest) {
    int number = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size() || number < 0 || number > largest)
        return std::nullopt;
    return number;
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    bool portReadable = true;
    auto host = HostOptions::parse(argc, argv, [&](std::string_view option, std::string_view value) {
        if (option == "--port") {
            options.displayPort = numberUpTo(value, 65535);
            portReadable = portReadable && options.displayPort.has_value();
        } else if (option == "--listen-fd") {
            options.displaySocket = numberUpTo(value, std::numeric_limits<int>::max());
            portReadable = portReadable && options.displaySocket.has_value();
        } else
            return false;
        return true;
    });
    if (!host || !portReadable || (options.displayPort && options.displaySocket))
        return std::nullopt;
    options.host = std::move(*host);
    return options;
}

// On the device's bus the inspector shows the device's journal, else this process's events.
// The page's tools: the preference domains viewer and the test notification.
foundation::Result<std::unique_ptr<display::DisplayServer>> startDisplay(const Options& given, bool onTheBus,
                                                                         NotificationPreviewTool& preview) {
    // The launcher's socket goes no further than this process (not to what it spawns).
    if (given.displaySocket)
        ::fcntl(*given.displaySocket, F_SETFD, FD_CLOEXEC);
    const char* token = std::getenv("VELMO_DISPLAY_TOKEN");
    if (token == nullptr || *token == '\0')
        return foundation::Error{foundation::Error::Kind::Invalid, "the display needs VELMO_DISPLAY_TOKEN"};
    display::DisplayServer::Options options;
    options.token = token;
    options.port = given.displayPort.value_or(0);
    options.listeningSocket = given.displaySocket.value_or(-1);
    if (onTheBus)
        options.inspectorSource = std::make_shared<DeviceJournalSource>();
    options.changeLanguage = languageswitch::change;
    options.tools["domains"] = [](const nlohmann::json& request) {
        return onMainThread<nlohmann::json>([request] { return domainstool::handle(request); });
    };
    options.tools["notify"] = [&preview](const nlohmann::json& request) { return preview.handle(request); };
    return display::DisplayServer::start(std::move(options));
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: velmo-settings [--root DIR] [--bus ADDRESS] [--port N | --listen-fd FD]\n");
        return 64;
    }
    terminationsignals::stopMainRunLoopWhenReceived();
    // The main file may be large, and is read and written again and again.
    foundation::FreedMemory::keepForReuse();
    foundation::DeviceRoot::setCurrent(options->host.root);
    foundation::Bundle::setPreferredLanguage(devicelanguage::current());
    // What the system tells every app about the device: who it is, the apps' icons and the
    // URL schemes the installed apps open.
    springboard::MainBundle::setIdentifier("com.apple.Preferences");
    springboard::ApplicationIconProvider::install();
    ApplicationURLSchemes::installIntoSharedApplication();
    // What this process does goes to the device's journal while it is on the bus.
    std::optional<notify::JournalRelay> relay;
    if (options->host.busAddress) {
        if (auto joined = notify::NotificationTransport::useBus(*options->host.busAddress); !joined) {
            std::fprintf(stderr, "velmo-settings: %s\n", joined.error().message.c_str());
            return 1;
        }
        relay.emplace();
    }
    {
        // A preference file is not read on a screen's behalf when it need not be: after a
        // write of this process, or after another program changed it.
        foundation::PropertyListCache::shared().confirmInBackground();
        std::optional<foundation::PropertyListPrefetch> prefetch;
        if (std::optional<std::filesystem::path> folder = foundation::DeviceRoot::resolve(preferencesFolder))
            prefetch.emplace(*folder);
        // The launcher says in the environment which modules it installed.
        SettingsApp app(foundation::TrustedCode::fromEnvironment());
        app.makeKeyAndVisible();
        // Before the display, whose tool reaches it.
        NotificationPreviewTool preview;
        // Declared after the app, so the display goes before the screens it shows.
        std::unique_ptr<display::DisplayServer> display;
        if (options->displayPort || options->displaySocket) {
            auto started = startDisplay(*options, relay.has_value(), preview);
            if (!started) {
                std::fprintf(stderr, "velmo-settings: %s\n", started.error().message.c_str());
                return 1;
            }
            display = std::move(*started);
        }
        BannerOverlay banners(display ? &display->display() : nullptr);
        const auto& entries = app.listController()->entries();
        // The device shows Velmo's pane first, also beside other bundles.
        auto first = std::find_if(entries.begin(), entries.end(),
                                  [](const SettingsEntry& entry) { return entry.bundle == "VelmoPrefs"; });
        if (entries.empty()) {
            std::fprintf(stderr, "velmo-settings: no Settings entry is installed\n");
        } else if (auto pane = app.openEntry(first != entries.end() ? *first : entries.front()); !pane) {
            std::fprintf(stderr, "velmo-settings: %s\n", pane.error().message.c_str());
        }
        std::printf("velmo-settings: ready\n");
        std::fflush(stdout);
        foundation::RunLoop::main().run();
    }
    relay.reset();
    notify::NotificationTransport::useInProcess();
    return 0;
}
