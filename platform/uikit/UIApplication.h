#pragma once

// The process's application object: its windows, the key window, the status bar, and
// the opening of addresses (recorded; which schemes some application opens is settable).

#include "platform/foundation/Value.h"
#include "platform/uikit/UIStatusBar.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class UIWindow;

class UIApplication {
public:
    static UIApplication& sharedApplication();

    // The windows made visible that still exist, in the order they were shown.
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    std::shared_ptr<UIWindow> keyWindow() const;
    // Called by UIWindow::makeKeyAndVisible.
    void makeKeyWindow(const std::shared_ptr<UIWindow>& window);

    // Records the address as opened; the completion learns whether an application
    // handles its scheme.
    void openURL(const std::string& url, const foundation::Dictionary& options = {},
                 const std::function<void(bool success)>& completion = {});
    bool canOpenURL(const std::string& url) const;
    // Schemes some application of the device opens; "http" and "https" by default.
    void setOpenableURLSchemes(std::set<std::string> schemes) { openableSchemes_ = std::move(schemes); }

    UIStatusBar& statusBar() { return statusBar_; }

private:
    UIApplication() = default;

    std::vector<std::weak_ptr<UIWindow>> windows_;
    std::weak_ptr<UIWindow> keyWindow_;
    std::set<std::string> openableSchemes_{"http", "https"};
    UIStatusBar statusBar_;
};
