#pragma once

// The Settings app's screens: a key window whose root is the app's navigation
// controller, starting with the list of installed entries. Opening an entry loads its
// bundle and pushes the bundle's principal pane inside a navigation controller of its
// own, so the pane's navigationController()->navigationController() is the app's, as
// the panes that colour "the bar two levels up" expect.

#include "hosts/settings/SettingsEntry.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/TrustedCode.h"

#include <memory>

class SettingsListController;
class UINavigationController;
class UIViewController;
class UIWindow;

class SettingsApp {
public:
    // Reads the installed entries of the current device root; their bundles' modules load
    // when trusted allows them.
    explicit SettingsApp(foundation::TrustedCode trusted);
    ~SettingsApp();
    SettingsApp(const SettingsApp&) = delete;
    SettingsApp& operator=(const SettingsApp&) = delete;

    void makeKeyAndVisible();

    // The bundle's principal pane, now on screen.
    foundation::Result<std::shared_ptr<UIViewController>> openEntry(const SettingsEntry& entry);
    // Pushes a bundle's pane inside a navigation controller of its own.
    void showPane(std::shared_ptr<UIViewController> pane);

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    const std::shared_ptr<UINavigationController>& navigationController() const { return navigation_; }
    const std::shared_ptr<SettingsListController>& listController() const { return list_; }

private:
    foundation::TrustedCode trusted_;
    std::shared_ptr<SettingsListController> list_;
    std::shared_ptr<UINavigationController> navigation_;
    std::shared_ptr<UIWindow> window_;
};
