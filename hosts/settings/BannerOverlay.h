#pragma once

// The banners SpringBoard announces over the Settings app (the distributed notification
// "lan.velmo.springboard.banner" with "title", "message" and "request"). Each one is
// recorded for the inspector and, when there is a display, drawn at the top of the phone
// for a few seconds, as the device shows a notification; a newer banner replaces the one
// showing. An announcement without a text title or message is ignored.

#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/notify/NotificationObservation.h"

#include <chrono>
#include <optional>
#include <string>

namespace display {
class Display;
}

class BannerOverlay {
public:
    static constexpr const char* bannerNotification = "lan.velmo.springboard.banner";
    // The Recorder kind of a banner shown.
    static constexpr const char* recordedKind = foundation::Recorder::kindBanner;
    static constexpr std::chrono::milliseconds defaultDuration{4000};

    // Observes from construction to destruction, on the main thread. Without a display
    // the banners are only recorded.
    explicit BannerOverlay(display::Display* display, std::chrono::milliseconds duration = defaultDuration);
    ~BannerOverlay();
    BannerOverlay(const BannerOverlay&) = delete;
    BannerOverlay& operator=(const BannerOverlay&) = delete;

private:
    static void bannerAnnounced(void* observer, const std::string& name,
                                const std::optional<std::string>& object,
                                const foundation::Dictionary& userInfo);
    void show(const foundation::Dictionary& userInfo);
    void hide();

    display::Display* display_;
    std::chrono::milliseconds duration_;
    foundation::RunLoop::Id hideTimer_ = 0;
    // Last, so the registration ends before anything it reaches goes.
    notify::NotificationObservation observation_{this};
};
