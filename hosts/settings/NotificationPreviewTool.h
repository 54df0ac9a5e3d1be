#pragma once

// The page's "Test a notification" panel: it sends a test notification to SpringBoard's
// extension stand-in, which reads the rules as the files hold them now and answers what
// they do with it (docs/rules.md); a notification that would be shown is then drawn as a
// banner on the phone. Request (JSON): {"app", "title", "subtitle", "message",
// "doNotDisturb"}; answer: the stand-in's outcome.

#include "platform/foundation/Mutex.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"
#include "platform/notify/NotificationObservation.h"

#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class NotificationPreviewTool {
public:
    // Main thread, for construction and destruction.
    NotificationPreviewTool();
    NotificationPreviewTool(const NotificationPreviewTool&) = delete;
    NotificationPreviewTool& operator=(const NotificationPreviewTool&) = delete;

    // Any thread but the main one: it waits for the answer.
    foundation::Result<nlohmann::json> handle(const nlohmann::json& request,
                                              std::chrono::milliseconds patience = std::chrono::seconds(5));

private:
    static void previewed(void* observer, const std::string& name, const std::optional<std::string>& object,
                          const foundation::Dictionary& userInfo);

    foundation::Mutex mutex_;
    std::map<std::string, std::shared_ptr<std::promise<nlohmann::json>>> waiting_ VELMO_GUARDED_BY(mutex_);
    std::uint64_t nextRequest_ VELMO_GUARDED_BY(mutex_) = 1;
    notify::NotificationObservation observation_{this};
};
