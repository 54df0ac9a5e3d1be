#pragma once

// The root pane of the real bundle inside the Settings app, driven through its rows as
// a person taps them, with what it presents and pushes read back.

#include "hosts/settings/SettingsApp.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UINavigationController.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/root/VLMRootListController.h"
#include "prefs/root/VLMXImportAppListViewController.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/TestDevice.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace prefs::testsupport {

class RootPaneScreen : public testing::Test {
protected:
    void SetUp() override {
        device.installBundle();
        app.makeKeyAndVisible();
        app.showPane(pane);
        pane->table()->layoutIfNeeded();
        foundation::Recorder::shared().clear();
    }
    void TearDown() override {
        // What a test posted and never ran the loop for must not reach the next test.
        foundation::RunLoop::main().runUntilIdle();
        endAppListReceiving();
        UIDevice::currentDevice().setUserInterfaceIdiom(UIUserInterfaceIdiom::Phone);
    }

    void tapRow(std::string_view label) {
        ASSERT_TRUE(pane->table()->userSelectRow(indexPathOf(*pane, label)));
    }

    // What the pane presents (the controller at the top of its parents presents).
    std::shared_ptr<UIViewController> presented() const {
        UIViewController* host = pane.get();
        while (host->parentViewController() != nullptr)
            host = host->parentViewController();
        return host->presentedViewController();
    }
    template <typename Controller> std::shared_ptr<Controller> presentedAs() const {
        auto shown = std::dynamic_pointer_cast<Controller>(presented());
        EXPECT_NE(shown, nullptr) << "the pane presents nothing of the expected kind";
        return shown;
    }
    std::shared_ptr<UIViewController> top() const {
        return pane->navigationController()->topViewController();
    }
    // The import screen on top of the pane, or null.
    std::shared_ptr<VLMXImportAppListViewController> importScreen() const {
        return std::dynamic_pointer_cast<VLMXImportAppListViewController>(top());
    }

    static std::vector<std::string> actionTitles(const UIAlertController& alert) {
        std::vector<std::string> titles;
        for (const auto& action : alert.actions())
            titles.push_back(action->title());
        return titles;
    }

    void postPreset(const foundation::Dictionary& userInfo) {
        notify::DistributedNotificationCenter::defaultCenter().postNotification(
            VLMRootListController::presetNotification, std::nullopt, userInfo);
        foundation::RunLoop::main().runUntilIdle();
    }

    TestDevice device;
    SettingsApp app{foundation::TrustedCode::anyModule()};
    std::shared_ptr<VLMRootListController> pane = std::make_shared<VLMRootListController>();
};

} // namespace prefs::testsupport
