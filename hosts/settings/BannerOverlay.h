#pragma once

// The banners SpringBoard announces over the Settings app (the distributed notification
// "lan.velmo.springboard.banner" with "title", "message" and "request"). A banner is
// drawn at the top of the phone for a few seconds, when there is a display, as the device
// shows a notification, and recorded for the inspector; a newer banner replaces the one
// showing. Banners are drawn at most once per `drawingInterval`: the first at once, the
// newest of those that come meanwhile at the interval's end, so a flood of them costs a
// few screen descriptions instead of one each and never holds up the user's input. The
// record of a banner says how many others it replaced before they were drawn
// ("replaced"). An announcement without a text title or message is ignored.

#include "contract/Names.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/notify/NotificationObservation.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace display {
class Display;
}

class BannerOverlay {
public:
    static constexpr const char* bannerNotification = contract::bannerNotification;
    // The Recorder kind of a banner shown.
    static constexpr const char* recordedKind = foundation::Recorder::kindBanner;
    static constexpr std::chrono::milliseconds defaultDuration{4000};
    static constexpr std::chrono::milliseconds drawingInterval{100};

    // Observes from construction to destruction, on the main thread. Without a display
    // the banners are only recorded.
    explicit BannerOverlay(display::Display* display, std::chrono::milliseconds duration = defaultDuration);
    BannerOverlay(const BannerOverlay&) = delete;
    BannerOverlay& operator=(const BannerOverlay&) = delete;

private:
    static void bannerAnnounced(void* observer, const std::string& name,
                                const std::optional<std::string>& object,
                                const foundation::Dictionary& userInfo);
    void announced(const foundation::Dictionary& userInfo);
    void show();
    void hide();

    struct Pending {
        std::string title;
        std::string message;
        std::string request;
    };

    display::Display* display_;
    std::chrono::milliseconds duration_;
    foundation::RunLoop::Timer hideTimer_;
    // The newest banner not drawn yet, and how many it replaced.
    std::optional<Pending> pending_;
    std::int64_t replaced_ = 0;
    foundation::RunLoop::Timer showTimer_;
    std::chrono::steady_clock::time_point lastShown_;
    // Last, so the registration ends before anything it reaches goes.
    notify::NotificationObservation observation_{this};
};
