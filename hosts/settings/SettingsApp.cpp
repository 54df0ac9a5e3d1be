/*
 * Builds the window, navigation controller and entry list, and turns a chosen entry into a pane on
 * screen. A tap in the list reaches openEntry through the callback given to the list, which picks
 * the loader by whether the bundle has a module and hands the pane to showPane. The callback holds
 * a plain pointer to this object, so it must not be called after the app is gone.
 */
#include "hosts/settings/SettingsApp.h"

#include "hosts/settings/PreferenceBundle.h"
#include "hosts/settings/SettingsListController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

SettingsApp::SettingsApp(foundation::TrustedCode trusted)
    : trusted_(std::move(trusted)),
      list_(std::make_shared<SettingsListController>(
          SettingsEntry::installed(),
          // A row whose bundle does not load shows nothing, as in the Settings app.
          [this](const SettingsEntry& entry) { (void)openEntry(entry); })),
      navigation_(std::make_shared<UINavigationController>(list_)),
      window_(std::make_shared<UIWindow>(UIScreen::mainScreen().bounds())) {
    window_->setRootViewController(navigation_);
}

SettingsApp::~SettingsApp() = default;

void SettingsApp::makeKeyAndVisible() {
    window_->makeKeyAndVisible();
}

foundation::Result<std::shared_ptr<UIViewController>> SettingsApp::openEntry(const SettingsEntry& entry) {
    auto pane = PreferenceBundle::hasModule(entry.bundlePath())
                    ? PreferenceBundle::loadPrincipalController(entry.bundlePath(), trusted_)
                    : PreferenceBundle::plainPane(entry.bundlePath(), entry.fileName);
    // A failed load returns before anything is pushed, leaving the current screen as it was.
    if (!pane)
        return pane.error();
    showPane(*pane);
    return *pane;
}

void SettingsApp::showPane(std::shared_ptr<UIViewController> pane) {
    navigation_->pushViewController(std::make_shared<UINavigationController>(std::move(pane)), true);
}
