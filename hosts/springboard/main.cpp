// The SpringBoard host: the process whose main bundle is "com.apple.springboard". It
// joins the device's bus, lets the substrate loader inject the modules whose filters
// name SpringBoard, and runs the main run loop until SIGTERM or SIGINT.
//
//   velmo-springboard [--root DIR] [--bus ADDRESS]
//
// It prints "loaded PATH" or "skipped: REASON" for each module, then "ready" once
// requests can reach the modules.

#include "hosts/common/DeviceLanguage.h"
#include "hosts/common/HostOptions.h"
#include "hosts/common/TerminationSignals.h"
#include "hosts/springboard/CompanionAppReceiver.h"
#include "hosts/springboard/ExtensionStandIn.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FreedMemory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TrustedCode.h"
#include "platform/notify/JournalRelay.h"
#include "platform/notify/NotificationTransport.h"
#include "platform/springboard/MainBundle.h"
#include "platform/springboard/SBApplicationController.h"
#include "platform/springboard/SubstrateLoader.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* springBoardIdentifier = "com.apple.springboard";
constexpr const char* springBoardExecutable = "SpringBoard";

// The launcher says in the environment which modules it installed; only those load.
void loadSubstrateModules() {
    for (const auto& module : springboard::SubstrateLoader::loadModules(
             springBoardIdentifier, springBoardExecutable, foundation::TrustedCode::fromEnvironment())) {
        if (module)
            std::printf("velmo-springboard: loaded %s\n", module->c_str());
        else
            std::printf("velmo-springboard: skipped: %s\n", module.error().message.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    std::optional<HostOptions> options = HostOptions::parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: velmo-springboard [--root DIR] [--bus ADDRESS]\n");
        return 64;
    }
    terminationsignals::stopMainRunLoopWhenReceived();
    // Every request for the app list is answered with a large list built afresh.
    foundation::FreedMemory::keepForReuse();
    foundation::DeviceRoot::setCurrent(options->root);
    // Apps are named in the device's language, as the home screen names them.
    foundation::Bundle::setPreferredLanguage(devicelanguage::current());
    springboard::MainBundle::setIdentifier(springBoardIdentifier);
    // What this process does goes to the device's journal while it is on the bus.
    std::optional<notify::JournalRelay> relay;
    if (options->busAddress) {
        if (auto joined = notify::NotificationTransport::useBus(*options->busAddress); !joined) {
            std::fprintf(stderr, "velmo-springboard: %s\n", joined.error().message.c_str());
            return 1;
        }
        relay.emplace();
    }
    SBApplicationController::registerClass();
    // SpringBoard knows its applications before anything can ask for them.
    SBApplicationController::sharedInstance();
    loadSubstrateModules();
    ExtensionStandIn extension;
    CompanionAppReceiver companionApps;
    std::printf("velmo-springboard: ready\n");
    std::fflush(stdout);
    foundation::RunLoop::main().run();
    relay.reset();
    notify::NotificationTransport::useInProcess();
    return 0;
}
