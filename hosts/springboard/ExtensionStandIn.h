#pragma once

// The notification extension's stand-in inside SpringBoard. The real extension is
// outside the system; this one does what the settings expect of it, visibly: it answers
// the two test requests by announcing a sample banner, which the Settings host shows
// over the Settings app, and it re-reads the main preference file whenever a pane says
// that it changed, announcing what it now sees.
//
// It also previews a test notification: on "lan.velmo.extension.test-notification"
// {"request", "app", "title", "subtitle", "message", "doNotDisturb"} it reads the rule
// files as they are now, says what the rules do with it (RuleEvaluator) and, when the
// notification would be shown, shows it as a banner.
//
// Its announcements are distributed notifications of the device:
//   "lan.velmo.springboard.banner"       {"title", "message", "request"}
//   "lan.velmo.extension.preferences"    {"file", "status", "preferences"}; for a file
//                                        over announcedPreferencesLimit bytes
//                                        {"file", "status", "size", "keys"} instead
//   "lan.velmo.extension.preview"        {"request", "notification", "outcome"}

#include "contract/Names.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>

class ExtensionStandIn {
public:
    static constexpr const char* bannerNotification = contract::bannerNotification;
    static constexpr const char* preferencesNotification = "lan.velmo.extension.preferences";
    static constexpr const char* testNotification = "lan.velmo.extension.test-notification";
    static constexpr const char* previewNotification = "lan.velmo.extension.preview";
    static constexpr std::size_t announcedPreferencesLimit = 256 * 1024;

    // Observes from construction to destruction; main thread only.
    ExtensionStandIn();
    ~ExtensionStandIn();
    ExtensionStandIn(const ExtensionStandIn&) = delete;
    ExtensionStandIn& operator=(const ExtensionStandIn&) = delete;

    // The preferences as last read.
    const foundation::Dictionary& preferences() const { return preferences_; }

private:
    static void testRequested(void* observer, const std::string& name,
                              const std::optional<std::string>& object,
                              const foundation::Dictionary& userInfo);
    static void preferencesChanged(void* observer, const std::string& name,
                                   const std::optional<std::string>& object,
                                   const foundation::Dictionary& userInfo);
    static void testNotificationPosted(void* observer, const std::string& name,
                                       const std::optional<std::string>& object,
                                       const foundation::Dictionary& userInfo);
    void showBanner(const std::string& request);
    void preview(const foundation::Dictionary& request);
    void readPreferences();
    foundation::Dictionary announcement(foundation::PropertyListRead::Status status) const;

    foundation::Dictionary preferences_;
};
