// A specifier file of any content as "Root.plist" of the bundle's own pane, which also
// reads the file's top level (colours, the theme) and hides rows whose "requires" switch
// is off; every row is shown and tapped. Nothing may crash.

#include "fuzz/FuzzDevice.h"
#include "fuzz/PaneDriver.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Recorder.h"
#include "platform/notify/NotificationTransport.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/framework/VLMSPSettingsController.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class FuzzedSettingsPane : public VLMSPSettingsController {
public:
    explicit FuzzedSettingsPane(std::filesystem::path bundle) : bundle_(std::move(bundle)) {}

    std::shared_ptr<foundation::Bundle> resourceBundle() override {
        return foundation::Bundle::atHostPath(bundle_);
    }

private:
    std::filesystem::path bundle_;
};

} // namespace

// A credit row fetches its picture through libcurl on the global queue's threads, and
// OpenSSL keeps per-thread state there until those threads end, after the leak check.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libcrypto.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::FuzzDevice device("settings-pane");
    static const bool inProcess = [] {
        notify::NotificationTransport::useInProcess();
        return true;
    }();
    if (!inProcess)
        return 0;
    const std::filesystem::path bundle = fuzzing::FuzzDevice::writeSpecifierBundle(
        device.root() / "Fuzz.bundle", fuzzing::bytesOf(data, size));
    {
        auto pane = std::make_shared<FuzzedSettingsPane>(bundle);
        fuzzing::PaneDriver driver(pane);
        driver.showAndTapEveryRow(*pane->table());
    }
    // A tapped row may have opened a screen that became the app-list receiver.
    endAppListReceiving();
    foundation::Recorder::shared().clear();
    return 0;
}
