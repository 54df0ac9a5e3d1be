/*
 * Turns an asynchronous exchange of notifications into one blocking call. handle() files a promise
 * in waiting_ under a new id, has the main run loop post the test notification and waits;
 * previewed() finds the promise by the id in the answer and fulfils it. mutex_ guards waiting_ and
 * the request counter. handle() belongs on a thread other than the main one, whose loop must be
 * free to post.
 */
#include "hosts/settings/NotificationPreviewTool.h"

#include "hosts/springboard/ExtensionStandIn.h"
#include "platform/foundation/MutexLocker.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ValueJson.h"
#include "platform/notify/DistributedNotificationCenter.h"

#include <unistd.h>

using foundation::Dictionary;
using foundation::Error;
using nlohmann::json;

NotificationPreviewTool::NotificationPreviewTool() {
    notify::DistributedNotificationCenter::defaultCenter().addObserver(
        this, &NotificationPreviewTool::previewed, ExtensionStandIn::previewNotification);
}

foundation::Result<json> NotificationPreviewTool::handle(const json& request,
                                                         std::chrono::milliseconds patience) {
    // A missing or non-text field counts as empty, and only the app is required.
    auto text = [&](const char* key) {
        return request.contains(key) && request[key].is_string() ? request[key].get<std::string>()
                                                                 : std::string();
    };
    if (text("app").empty())
        return Error{Error::Kind::Invalid, "a test notification needs an app"};
    auto answer = std::make_shared<std::promise<json>>();
    auto future = answer->get_future();
    std::string id;
    {
        // Filed before anything is posted, so even an immediate answer finds its promise.
        foundation::MutexLocker lock(mutex_);
        // The process id keeps requests of different processes apart: process 812 may use
        // page-812-5, then page-812-6.
        id = "page-" + std::to_string(::getpid()) + "-" + std::to_string(nextRequest_++);
        waiting_[id] = answer;
    }
    Dictionary posted{{"request", id},
                      {"app", text("app")},
                      {"title", text("title")},
                      {"subtitle", text("subtitle")},
                      {"message", text("message")},
                      {"doNotDisturb", request.value("doNotDisturb", false)}};
    // Captured by copy, since a busy main thread may run this after handle() has timed out and
    // returned.
    foundation::RunLoop::main().post([posted] {
        notify::DistributedNotificationCenter::defaultCenter().postNotification(
            ExtensionStandIn::testNotification, std::nullopt, posted, true);
    });
    // Waits without the lock, which previewed() needs to deliver the answer.
    bool answered = future.wait_for(patience) == std::future_status::ready;
    {
        foundation::MutexLocker lock(mutex_);
        // After a time-out this makes a late answer find nothing; after an answer the entry is
        // already gone and erasing does nothing.
        waiting_.erase(id);
    }
    if (!answered)
        return Error{Error::Kind::Timeout, "SpringBoard's extension did not answer"};
    return future.get();
}

void NotificationPreviewTool::previewed(void* observer, const std::string&, const std::optional<std::string>&,
                                        const Dictionary& userInfo) {
    auto* tool = static_cast<NotificationPreviewTool*>(observer);
    auto request = userInfo.string("request");
    auto outcome = userInfo.dictionary("outcome");
    if (!request || !outcome)
        return;
    foundation::MutexLocker lock(tool->mutex_);
    auto waiting = tool->waiting_.find(*request);
    if (waiting != tool->waiting_.end()) {
        waiting->second->set_value(foundation::ValueJson::json(*outcome));
        // Erased at once, because a repeated answer would set the same promise twice, which
        // throws.
        tool->waiting_.erase(waiting);
    }
}
