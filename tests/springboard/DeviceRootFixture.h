#pragma once

// A fresh device root for one test, with helpers that install app bundles into it.

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListFile.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

class DeviceRootFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(foundation::DeviceRoot::createLayout(root()));
        foundation::DeviceRoot::setCurrent(root());
    }

    const std::filesystem::path& root() const { return folder_.path(); }

    std::filesystem::path hostPath(std::string_view devicePath) const {
        return root() / std::filesystem::path(devicePath).relative_path();
    }

    // Writes bytes at a device path, making its folders.
    void writeFile(std::string_view devicePath, std::string_view bytes) const {
        std::filesystem::path path = hostPath(devicePath);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // An app bundle at bundlePath with info as its XML Info.plist.
    void installApp(const std::string& bundlePath, const foundation::Dictionary& info) const {
        std::filesystem::create_directories(hostPath(bundlePath));
        ASSERT_TRUE(foundation::PropertyListFile::write(bundlePath + "/Info.plist", info));
    }

    // An app in "/Applications" named after its identifier, with the given display name.
    void installApp(const std::string& identifier, const std::string& displayName) const {
        installApp(
            "/Applications/" + identifier + ".app",
            foundation::Dictionary{{"CFBundleIdentifier", identifier}, {"CFBundleDisplayName", displayName}});
    }

private:
    testsupport::TemporaryFolder folder_;
};
