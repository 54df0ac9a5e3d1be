/*
 * Stores a new device language, covers the screen with an alert and then has the user interface
 * killed so that it starts again. change() does the first two at once and leaves respring() to a
 * timer on the main run loop. Its result therefore speaks for the storing alone; a restart that
 * cannot be launched is only printed.
 */
#include "hosts/settings/LanguageSwitch.h"

#include "hosts/common/DeviceLanguage.h"
#include "platform/foundation/Process.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/SystemStrings.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

#include <chrono>
#include <cstdio>

namespace languageswitch {

namespace {

constexpr auto restartDelay = std::chrono::milliseconds(500);

// What the system shows until the restart: "Setting Language…", over whatever is on screen.
void showSettingLanguage() {
    const auto window = UIApplication::sharedApplication().keyWindow();
    UIViewController* top = window ? window->rootViewController().get() : nullptr;
    if (top == nullptr)
        return;
    // A controller that already presents another cannot present a second one, so the alert goes on
    // the last of the chain.
    while (top->presentedViewController())
        top = top->presentedViewController().get();
    top->presentViewController(
        UIAlertController::alertControllerWithTitle(SystemStrings::localized("Setting Language…"),
                                                    std::nullopt, UIAlertControllerStyle::Alert),
        true);
}

void respring() {
    // The list begins with the program's own name, giving killall the three arguments it insists
    // on.
    if (auto ended = foundation::Process::spawn("/usr/bin/killall", {"killall", "-9", "backboardd"}); !ended)
        std::fprintf(stderr, "velmo-settings: cannot restart the user interface: %s\n",
                     ended.error().message.c_str());
}

} // namespace

bool change(const std::string& language) {
    if (!devicelanguage::isOffered(language))
        return false;
    if (language == devicelanguage::current())
        return true;
    if (auto chosen = devicelanguage::choose(language); !chosen) {
        std::fprintf(stderr, "velmo-settings: cannot store the language: %s\n",
                     chosen.error().message.c_str());
        return false;
    }
    showSettingLanguage();
    // One restart, however often the language changes before it.
    static foundation::RunLoop::Timer restart;
    // Static, as the timer must outlive this call. Changes at 0 and 300 ms give one restart at 800
    // ms.
    restart = foundation::RunLoop::main().addTimer(restartDelay, respring);
    return true;
}

} // namespace languageswitch
