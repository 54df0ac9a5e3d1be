// The root pane's link rows open the replacement list and the keyword list by class name,
// as a person reaches them on the device.

#include "hosts/settings/SettingsApp.h"
#include "platform/uikit/UINavigationController.h"
#include "prefs/applist/AppListReceiver.h"
#include "prefs/dnd/VMLDNDKeywordController.h"
#include "prefs/replace/VLMReplaceTableController.h"
#include "prefs/root/VLMRootListController.h"
#include "tests/prefs/PaneScreen.h"
#include "tests/prefs/TestDevice.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace prefs::testsupport;

TEST(RuleLinkRows, OpenTheReplacementAndKeywordLists) {
    TestDevice device;
    device.installBundle();
    SettingsApp app{foundation::TrustedCode::anyModule()};
    app.makeKeyAndVisible();
    auto pane = std::make_shared<VLMRootListController>();
    app.showPane(pane);
    UINavigationController& navigation = *pane->navigationController();

    ASSERT_TRUE(pane->table()->userSelectRow(indexPathOf(*pane, "Notification Replacement")));
    auto list = std::dynamic_pointer_cast<VLMReplaceTableController>(navigation.topViewController());
    ASSERT_NE(list, nullptr);
    // Made by name, the list has become the app-list receiver.
    EXPECT_EQ(controller, list);
    navigation.userTapBack();

    ASSERT_TRUE(pane->table()->userSelectRow(indexPathOf(*pane, "Do Not Disturb Keywords")));
    EXPECT_NE(std::dynamic_pointer_cast<VMLDNDKeywordController>(navigation.topViewController()), nullptr);
    endAppListReceiving();
}

} // namespace
