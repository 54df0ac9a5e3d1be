/*
 * Tracks the process's windows and answers which addresses can be opened. Windows are held by weak
 * reference, so this object keeps none of them alive and its getters skip those that are gone.
 * openURL only records the address with its outcome and calls the completion before it returns.
 */
#include "platform/uikit/UIApplication.h"

#include "platform/foundation/Recorder.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/VisibleChange.h"

#include <algorithm>
#include <cctype>

namespace {
std::string schemeOf(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}
} // namespace

UIApplication& UIApplication::sharedApplication() {
    static UIApplication application;
    return application;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const {
    std::vector<std::shared_ptr<UIWindow>> live;
    for (const auto& window : windows_) {
        if (auto shown = window.lock()) {
            live.push_back(std::move(shown));
        }
    }
    return live;
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
    return keyWindow_.lock();
}

void UIApplication::makeKeyWindow(const std::shared_ptr<UIWindow>& window) {
    // Dropping dead entries here keeps the list from growing. A window already listed keeps its
    // place when it becomes key again.
    std::erase_if(windows_, [](const auto& known) { return known.expired(); });
    const bool known =
        std::ranges::any_of(windows_, [&](const auto& other) { return other.lock() == window; });
    if (!known) {
        windows_.push_back(window);
    }
    keyWindow_ = window;
    uikit::noteVisibleChange();
}

void UIApplication::openURL(const std::string& url, const foundation::Dictionary&,
                            const std::function<void(bool)>& completion) {
    const bool handled = canOpenURL(url);
    foundation::Recorder::shared().record(foundation::Recorder::kindURLOpened, url, {{"handled", handled}});
    if (completion) {
        completion(handled);
    }
}

bool UIApplication::canOpenURL(const std::string& url) const {
    return openableSchemes_.contains(schemeOf(url));
}
