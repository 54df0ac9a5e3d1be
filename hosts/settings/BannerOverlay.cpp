/*
 * Limits how often announced banners are drawn and recorded. announced() keeps the newest one in
 * pending_, and show() takes it from there, either at once or when showTimer_ fires, then records
 * it and hands it to the display until hideTimer_ fires. lastShown_ is the time both paths measure
 * the interval from.
 */
#include "hosts/settings/BannerOverlay.h"

#include "platform/display/Display.h"
#include "platform/foundation/Recorder.h"
#include "platform/notify/DistributedNotificationCenter.h"

namespace {

// A missing key and a value that is not text both give an empty string.
std::string textOf(const foundation::Dictionary& userInfo, const std::string& key) {
    const foundation::Value* value = userInfo.find(key);
    const std::string* text = value ? value->asString() : nullptr;
    return text ? *text : std::string();
}

} // namespace

BannerOverlay::BannerOverlay(display::Display* display, std::chrono::milliseconds duration)
    : display_(display), duration_(duration) {
    notify::DistributedNotificationCenter::defaultCenter().addObserver(this, &BannerOverlay::bannerAnnounced,
                                                                       bannerNotification);
}

void BannerOverlay::bannerAnnounced(void* observer, const std::string&, const std::optional<std::string>&,
                                    const foundation::Dictionary& userInfo) {
    static_cast<BannerOverlay*>(observer)->announced(userInfo);
}

void BannerOverlay::announced(const foundation::Dictionary& userInfo) {
    Pending banner{textOf(userInfo, "title"), textOf(userInfo, "message"), textOf(userInfo, "request")};
    if (banner.title.empty() && banner.message.empty())
        return;
    // With one banner just drawn, three more within the interval leave replaced_ at 2, and the
    // third is drawn.
    if (pending_)
        ++replaced_;
    pending_ = std::move(banner);
    // The timer already set will draw whatever pending_ holds by then, so it is not put off.
    if (showTimer_.isScheduled())
        return;
    const auto sinceShown = std::chrono::steady_clock::now() - lastShown_;
    if (sinceShown >= drawingInterval) {
        show();
        return;
    }
    // Rounded up so the timer cannot be set short of the interval: 63.2 ms left becomes 64 ms.
    showTimer_ = foundation::RunLoop::main().addTimer(
        std::chrono::ceil<std::chrono::milliseconds>(drawingInterval - sinceShown), [this] { show(); });
}

void BannerOverlay::show() {
    // Needs a value in pending_; announced() fills it before either path leads here.
    Pending banner = std::move(*pending_);
    pending_.reset();
    foundation::Dictionary details{
        {"title", banner.title}, {"message", banner.message}, {"request", banner.request}};
    if (replaced_ > 0)
        details.set("replaced", replaced_);
    replaced_ = 0;
    lastShown_ = std::chrono::steady_clock::now();
    foundation::Recorder::shared().record(recordedKind, bannerNotification, std::move(details));
    if (display_ == nullptr)
        return;
    display_->setBanner(
        display::ScreenDescription::Banner{std::move(banner.title), std::move(banner.message)});
    hideTimer_ = foundation::RunLoop::main().addTimer(duration_, [this] { hide(); });
}

void BannerOverlay::hide() {
    display_->setBanner(std::nullopt);
}
