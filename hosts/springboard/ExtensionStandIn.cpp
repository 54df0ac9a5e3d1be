/*
 * Turns the notifications of two centers into banners, previews and announcements. The constructor
 * registers static callbacks with this as the observer pointer, and each callback casts it back
 * and calls the member that does the work. A test request goes straight to showBanner(), a reload
 * name ends in readPreferences(), and a test notification runs through the rule evaluator in
 * preview(). preferences_ is the only state kept between calls; preview() does not use it but
 * reads the rule files anew.
 */
#include "hosts/springboard/ExtensionStandIn.h"

#include "contract/Names.h"
#include "hosts/springboard/RuleEvaluator.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileIdentity.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/notify/DistributedNotificationCenter.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// This name and the next serve both as names to observe and as the "request" value of the banner,
// so whoever sees the banner can tell which request it answers.
constexpr const char* testBannerRequest = "lan.kavor.velmo/TestBanner";
constexpr const char* testNotificationsRequest = "lan.kavor.velmo/TestNotifications";
using contract::keywordsFile;
using contract::preferencesFile;
using contract::replacementsFile;
// The names the panes' rows post after a write, and the colour announcement.
constexpr const char* reloadNotifications[] = {
    "lan.kavor.velmo/ReloadPrefs",   "lan.kavor.velmo/ReloadBanner",     "lan.kavor.velmo/ReloadDND",
    "lan.kavor.velmo/ReloadDisplay", "lan.kavor.velmo/ReloadLockScreen", "lan.kavor.velmo/ReloadTime",
};

// There is no default case, so a compiler can warn when a new status is added; until it gets a
// case of its own, such a status would be announced as "read".
const char* statusName(foundation::PropertyListRead::Status status) {
    switch (status) {
    case foundation::PropertyListRead::Status::Missing:
        return "missing";
    case foundation::PropertyListRead::Status::Unreadable:
        return "unreadable";
    case foundation::PropertyListRead::Status::Dictionary:
        break;
    }
    return "read";
}

} // namespace

ExtensionStandIn::ExtensionStandIn() {
    auto& darwin = notify::DarwinNotificationCenter::shared();
    darwin.addObserver(this, &ExtensionStandIn::testRequested, testBannerRequest);
    darwin.addObserver(this, &ExtensionStandIn::testRequested, testNotificationsRequest);
    // One callback serves all of these names because any of them leads to the same full re-read;
    // the name itself is ignored.
    for (const char* name : reloadNotifications)
        darwin.addObserver(this, &ExtensionStandIn::preferencesChanged, name);
    notify::DistributedNotificationCenter::defaultCenter().addObserver(
        this, &ExtensionStandIn::preferencesChanged, contract::userDefaultsAnnouncement);
    notify::DistributedNotificationCenter::defaultCenter().addObserver(
        this, &ExtensionStandIn::testNotificationPosted, testNotification);
    // The observers are in place before this first read, so a change posted after it has a
    // callback to reach. It also fills preferences_ and sends one announcement before the
    // constructor returns.
    readPreferences();
}

// Both centers were given the bare this pointer, so both registrations must go before the object
// does; a later callback would cast a dangling pointer.
ExtensionStandIn::~ExtensionStandIn() {
    notify::DarwinNotificationCenter::shared().removeObserver(this);
    notify::DistributedNotificationCenter::defaultCenter().removeObserver(this);
}

// The name is passed on because showBanner() tells the two requests apart by it.
void ExtensionStandIn::testRequested(void* observer, const std::string& name,
                                     const std::optional<std::string>&, const foundation::Dictionary&) {
    static_cast<ExtensionStandIn*>(observer)->showBanner(name);
}

void ExtensionStandIn::preferencesChanged(void* observer, const std::string&,
                                          const std::optional<std::string>&, const foundation::Dictionary&) {
    static_cast<ExtensionStandIn*>(observer)->readPreferences();
}

void ExtensionStandIn::testNotificationPosted(void* observer, const std::string&,
                                              const std::optional<std::string>&,
                                              const foundation::Dictionary& userInfo) {
    static_cast<ExtensionStandIn*>(observer)->preview(userInfo);
}

// Texts absent from the request become empty strings, and an absent "doNotDisturb" counts as off,
// so a partial request still gets a preview.
void ExtensionStandIn::preview(const foundation::Dictionary& request) {
    auto text = [&](const char* key) { return request.string(key).value_or(""); };
    const foundation::Value* doNotDisturb = request.find("doNotDisturb");
    TestNotification notification{text("app"), text("title"), text("subtitle"), text("message"),
                                  doNotDisturb && doNotDisturb->boolValue()};
    // All three files are read for each preview, since the replacements and keywords are not held
    // in this object. The read status is dropped here; the rules work with whatever dictionary
    // came back.
    RuleFiles files{foundation::PropertyListFile::read(preferencesFile).dictionary,
                    foundation::PropertyListFile::read(replacementsFile).dictionary,
                    foundation::PropertyListFile::read(keywordsFile).dictionary};
    RuleOutcome outcome = ruleevaluator::evaluate(notification, files);
    auto& center = notify::DistributedNotificationCenter::defaultCenter();
    // The preview is posted before the decision about a banner, so a blocked or held back
    // notification is still reported with its explanation. It carries the sender's own "request"
    // text, which lets the sender match the answer to what it sent.
    center.postNotification(previewNotification, std::nullopt,
                            foundation::Dictionary{{"request", text("request")},
                                                   {"notification", request.deepCopy()},
                                                   {"outcome", outcome.dictionary()}},
                            true);
    if (!outcome.bannered())
        return;
    // The texts are those left after replacement, not the ones in the request. Here "request" is
    // the notification's name, as in showBanner(), and not the sender's text.
    center.postNotification(bannerNotification, std::nullopt,
                            foundation::Dictionary{{"title", outcome.shownTitle},
                                                   {"subtitle", outcome.shownSubtitle},
                                                   {"message", outcome.shownMessage},
                                                   {"app", outcome.shownApp},
                                                   {"request", testNotification}},
                            true);
}

// Any name other than testBannerRequest gets the plural message, so a third request registered
// with testRequested() would need its own case here.
void ExtensionStandIn::showBanner(const std::string& request) {
    bool single = request == testBannerRequest;
    foundation::Dictionary banner{
        {"title", "Velmo"},
        {"message", single ? "This is a test banner." : "These are test notifications."},
        {"request", request},
    };
    std::printf("velmo-springboard: extension: %s\n", single ? "test banner" : "test notifications");
    // Output to a pipe is buffered in blocks, so without the flush a process reading it would see
    // the line late.
    std::fflush(stdout);
    notify::DistributedNotificationCenter::defaultCenter().postNotification(bannerNotification, std::nullopt,
                                                                            banner, true);
}

void ExtensionStandIn::readPreferences() {
    foundation::SharedPropertyListRead read = foundation::PropertyListFile::readShared(preferencesFile);
    // Assigned before the announcement is built, because announcement() takes its contents from
    // preferences_. The old value is replaced whatever the status, and the status goes out beside
    // it.
    preferences_ = read.dictionary;
    notify::DistributedNotificationCenter::defaultCenter().postNotification(
        preferencesNotification, std::nullopt, announcement(read.status), true);
}

// A heavy user's file (ten thousand rules) would cross the bus and enter every journal on
// each switch flip; what such a file holds is told by its size and top-level keys.
foundation::Dictionary ExtensionStandIn::announcement(foundation::PropertyListRead::Status status) const {
    foundation::Dictionary announced{{"file", preferencesFile}, {"status", statusName(status)}};
    std::optional<std::filesystem::path> path = foundation::DeviceRoot::resolve(preferencesFile);
    std::optional<foundation::FileIdentity> identity =
        path ? foundation::FileIdentity::ofPath(*path) : std::nullopt;
    // The limit is compared with the file's size on disk, not with the dictionary's. At 256 * 1024
    // = 262144 bytes the contents still go out whole; at 262145 only the size and keys do. When
    // the path or the identity cannot be found there is no size to judge by, and the contents are
    // sent.
    if (!identity || identity->size <= static_cast<std::int64_t>(announcedPreferencesLimit)) {
        announced.set("preferences", preferences_);
        return announced;
    }
    foundation::Array keys;
    for (const auto& [key, value] : preferences_)
        keys.append(key);
    announced.set("size", identity->size);
    announced.set("keys", keys);
    return announced;
}
