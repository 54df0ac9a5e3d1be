// The extension's stand-in re-reads the main preference file when a pane says it changed,
// and announces what it sees: the preferences themselves, or for a heavy file its size and
// top-level keys, so that a switch flip does not send ten thousand rules over the bus.

#include "hosts/springboard/ExtensionStandIn.h"

#include "contract/Names.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"
#include "platform/notify/NotificationObservation.h"
#include "platform/notify/NotificationTransport.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <vector>

using foundation::Array;
using foundation::Dictionary;

namespace {

using contract::preferencesFile;

// Collects the contents of each announcement in order of arrival, from construction on. It
// registers its own address as the observer, so it must stay where it was built while
// notifications can still arrive.
class Announcements {
public:
    Announcements() {
        notify::DistributedNotificationCenter::defaultCenter().addObserver(
            this, &Announcements::heard, ExtensionStandIn::preferencesNotification);
    }
    const std::vector<Dictionary>& heard() const { return heard_; }

private:
    // Static, as the centre calls it with a bare observer pointer; the cast turns that back into
    // the object whose list grows.
    static void heard(void* observer, const std::string&, const std::optional<std::string>&,
                      const Dictionary& userInfo) {
        static_cast<Announcements*>(observer)->heard_.push_back(userInfo);
    }

    std::vector<Dictionary> heard_;
    // Declared after the list, so it is destroyed before it.
    notify::NotificationObservation observation_{this};
};

class ExtensionAnnouncement : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(foundation::DeviceRoot::createLayout(folder_.path()));
        foundation::DeviceRoot::setCurrent(folder_.path());
        notify::NotificationTransport::useInProcess();
    }

    // What the stand-in announces after a pane's ReloadPrefs, the main file being `file`.
    Dictionary announcedFor(const std::optional<Dictionary>& file) {
        // Without a value the file on disk is left as it is, not deleted. A test that wants it
        // missing has to remove it first.
        if (file) {
            EXPECT_TRUE(foundation::PropertyListFile::write(preferencesFile, *file));
        }
        ExtensionStandIn extension;
        foundation::RunLoop::main().runUntilIdle();
        Announcements announcements;
        notify::DarwinNotificationCenter::shared().postNotification("lan.kavor.velmo/ReloadPrefs");
        foundation::RunLoop::main().runUntilIdle();
        // One post must give exactly one announcement. The check is not fatal because a fatal one
        // cannot be used in a function that returns a value, so an empty list is handled below.
        EXPECT_EQ(announcements.heard().size(), 1u);
        return announcements.heard().empty() ? Dictionary() : announcements.heard().front();
    }

private:
    testsupport::TemporaryFolder folder_;
};

// Rules enough to make the file larger than the stand-in announces whole.
Array manyRules() {
    Array rules;
    for (int index = 0; index < 4000; ++index)
        rules.append(Dictionary{{"sectionID", "com.example.app" + std::to_string(index)},
                                {"mode", "blacklist"},
                                {"items", Array{Dictionary{{"keyword", "a keyword"}}}}});
    return rules;
}

TEST_F(ExtensionAnnouncement, ASmallFileIsAnnouncedWholeAMissingOneByItsStatus) {
    // The two keys differ only in case and must both come through as separate entries.
    const Dictionary small{{"enabled", true}, {"Enabled", Array{Dictionary{{"sectionID", "a.b"}}}}};
    Dictionary announced = announcedFor(small);
    EXPECT_EQ(announced.string("file"), preferencesFile);
    EXPECT_EQ(announced.string("status"), "read");
    EXPECT_EQ(announced.dictionary("preferences"), small);
    EXPECT_FALSE(announced.contains("size"));

    // The first half of the test left its file behind, and passing no value does not clear it.
    std::filesystem::remove(*foundation::DeviceRoot::resolve(preferencesFile));
    announced = announcedFor(std::nullopt);
    EXPECT_EQ(announced.string("status"), "missing");
    EXPECT_EQ(announced.dictionary("preferences"), Dictionary());
}

TEST_F(ExtensionAnnouncement, AHeavyFileIsAnnouncedByItsSizeAndKeys) {
    const Dictionary heavy{{"enabled", true}, {"Enabled", manyRules()}, {"Disabled", Array()}};
    Dictionary announced = announcedFor(heavy);
    const auto size = std::filesystem::file_size(*foundation::DeviceRoot::resolve(preferencesFile));
    // Guards the test itself: if the limit were raised above what the rules fill, the file would
    // count as small and the checks below would say nothing about heavy ones.
    ASSERT_GT(size, ExtensionStandIn::announcedPreferencesLimit);
    EXPECT_EQ(announced.string("status"), "read");
    EXPECT_FALSE(announced.contains("preferences"));
    const foundation::Value* announcedSize = announced.find("size");
    ASSERT_NE(announcedSize, nullptr);
    EXPECT_EQ(announcedSize->integerValue(), static_cast<std::int64_t>(size));
    // Capitals sort before small letters, so Disabled and Enabled precede enabled, whatever order
    // the keys were given in.
    EXPECT_EQ(announced.array("keys"), (Array{"Disabled", "Enabled", "enabled"}));
}

} // namespace
