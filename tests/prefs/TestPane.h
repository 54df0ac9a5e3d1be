#pragma once

// A settings pane on a specifier file of the test's own, shown inside the Settings
// app's navigation structure on a fresh device.

#include "hosts/settings/SettingsApp.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyListFile.h"
#include "prefs/framework/VLMSPSettingsController.h"
#include "tests/prefs/TestDevice.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace prefs::testsupport {

class TestPane : public VLMSPSettingsController {
public:
    TestPane(std::filesystem::path bundleFolder, std::string plistName)
        : bundleFolder_(std::move(bundleFolder)), plistName_(std::move(plistName)) {}

    std::shared_ptr<foundation::Bundle> resourceBundle() override {
        return foundation::Bundle::atHostPath(bundleFolder_);
    }
    std::string plistName() const override { return plistName_; }

    // Counts the cells the table asks for, so a test can tell a reload from a height update.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override {
        ++cellsMade;
        return VLMSPSettingsController::cellForRowAtIndexPath(tableView, indexPath);
    }
    int cellsMade = 0;

private:
    std::filesystem::path bundleFolder_;
    std::string plistName_;
};

// Public, so the tables of cases in the tests can reach the pane.
class TestPaneFixture : public ::testing::Test {
public:
    void SetUp() override { device.installBundle(); }

    // Writes the pane's specifier file with these rows and shows the pane.
    void open(const foundation::Array& items) {
        ASSERT_TRUE(foundation::PropertyListFile::writeHost(bundle.path() / "Pane.plist",
                                                            foundation::Dictionary{{"items", items}})
                        .ok());
        pane = std::make_shared<TestPane>(bundle.path(), "Pane");
        app.makeKeyAndVisible();
        app.showPane(pane);
        pane->table()->layoutIfNeeded();
    }

    TestDevice device;
    ::testsupport::TemporaryFolder bundle;
    SettingsApp app{foundation::TrustedCode::anyModule()};
    std::shared_ptr<TestPane> pane;
};

} // namespace prefs::testsupport
