#pragma once

// A fresh device root for one test, made current: the standard layout, the built
// VelmoPrefs bundle installed in "/Library/PreferenceBundles/" and its Settings entry,
// notifications in process and an empty recorder. Everything goes with the object.

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/Recorder.h"
#include "platform/notify/NotificationTransport.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace prefs::testsupport {

class TestDevice {
public:
    TestDevice() {
        EXPECT_TRUE(foundation::DeviceRoot::createLayout(root()).ok());
        foundation::DeviceRoot::setCurrent(root());
        notify::NotificationTransport::useInProcess();
        foundation::Recorder::shared().clear();
    }
    ~TestDevice() { notify::NotificationTransport::useInProcess(); }

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path hostPath(std::string_view devicePath) const {
        return *foundation::DeviceRoot::resolve(devicePath);
    }

    // The bundle as the build made it, with its module, and the entry that names it.
    void installBundle() const {
        auto bundles = hostPath("/Library/PreferenceBundles");
        std::filesystem::copy(VELMO_PREFS_BUNDLE, bundles / "VelmoPrefs.bundle",
                              std::filesystem::copy_options::recursive);
        auto entries = hostPath("/Library/PreferenceLoader/Preferences");
        std::filesystem::create_directories(entries);
        std::filesystem::copy_file(std::filesystem::path(VELMO_SOURCE_DIR) / "prefs/resources/entry.plist",
                                   entries / "VelmoPrefs.plist");
    }

    // A stand-in "/usr/bin/killall" that writes the arguments it got to
    // "<its path>.out", after a pause a parent that does not wait would miss.
    void installKillallProbe() const {
        std::filesystem::copy_file(PROCESS_PROBE, hostPath("/usr/bin/killall"));
    }
    std::filesystem::path killallReport() const { return hostPath("/usr/bin/killall").string() + ".out"; }

    foundation::PropertyListRead domainFile(std::string_view domain) const {
        return foundation::PropertyListFile::read("/var/mobile/Library/Preferences/" + std::string(domain) +
                                                  ".plist");
    }
    void writeDomainFile(std::string_view domain, const foundation::Dictionary& contents) const {
        EXPECT_TRUE(foundation::PropertyListFile::write(
                        "/var/mobile/Library/Preferences/" + std::string(domain) + ".plist", contents)
                        .ok());
    }

private:
    ::testsupport::TemporaryFolder folder_;
};

} // namespace prefs::testsupport
