#include "hosts/settings/BannerOverlay.h"

#include "platform/display/Display.h"
#include "platform/foundation/Recorder.h"
#include "platform/notify/DistributedNotificationCenter.h"

namespace {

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

BannerOverlay::~BannerOverlay() {
    foundation::RunLoop::main().cancelTimer(hideTimer_);
}

void BannerOverlay::bannerAnnounced(void* observer, const std::string&, const std::optional<std::string>&,
                                    const foundation::Dictionary& userInfo) {
    static_cast<BannerOverlay*>(observer)->show(userInfo);
}

void BannerOverlay::show(const foundation::Dictionary& userInfo) {
    display::ScreenDescription::Banner banner{textOf(userInfo, "title"), textOf(userInfo, "message")};
    if (banner.title.empty() && banner.message.empty())
        return;
    foundation::Recorder::shared().record(recordedKind, bannerNotification,
                                          foundation::Dictionary{{"title", banner.title},
                                                                 {"message", banner.message},
                                                                 {"request", textOf(userInfo, "request")}});
    if (display_ == nullptr)
        return;
    display_->setBanner(std::move(banner));
    foundation::RunLoop::main().cancelTimer(hideTimer_);
    hideTimer_ = foundation::RunLoop::main().addTimer(duration_, [this] { hide(); });
}

void BannerOverlay::hide() {
    hideTimer_ = 0;
    display_->setBanner(std::nullopt);
}
