// A specifier file of any content as a pane's "Root.plist", loaded by the Preferences
// framework's own list controller; every row is shown and tapped. Nothing may crash.

#include "fuzz/FuzzDevice.h"
#include "fuzz/PaneDriver.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Recorder.h"
#include "platform/preferences/PSListController.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class FuzzedPane : public PSListController {
public:
    explicit FuzzedPane(std::filesystem::path bundle) : bundle_(std::move(bundle)) {}

    std::shared_ptr<foundation::Bundle> resourceBundle() override {
        return foundation::Bundle::atHostPath(bundle_);
    }
    const PSSpecifierList& specifiers() override {
        if (PSListController::specifiers().empty())
            setSpecifiers(loadSpecifiersFromPlistName("Root", weakSelf()));
        return PSListController::specifiers();
    }

private:
    std::filesystem::path bundle_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzing::FuzzDevice device("pane");
    const std::filesystem::path bundle = fuzzing::FuzzDevice::writeSpecifierBundle(
        device.root() / "Fuzz.bundle", fuzzing::bytesOf(data, size));
    {
        auto pane = std::make_shared<FuzzedPane>(bundle);
        fuzzing::PaneDriver driver(pane);
        driver.showAndTapEveryRow(*pane->table());
    }
    foundation::Recorder::shared().clear();
    return 0;
}
