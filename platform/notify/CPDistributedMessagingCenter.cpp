/*
 * Sends named messages to a centre name and hands arriving ones to the handlers of the centres
 * that serve that name. Sending goes through the transport and never calls a handler directly.
 * Arrivals enter at deliver, which walks the process-wide list that runServerOnCurrentThread joins
 * and the destructor leaves. Several centres may serve one name, and each with a handler for the
 * message gets it.
 */
#include "platform/notify/CPDistributedMessagingCenter.h"

#include "platform/foundation/Assert.h"
#include "platform/foundation/Recorder.h"
#include "platform/notify/NotificationTransport.h"

#include <algorithm>
#include <vector>

namespace notify {

namespace {

// The centres of this process that run their server. Main thread only.
std::vector<CPDistributedMessagingCenter*>& servers() {
    VELMO_ASSERT_MAIN_THREAD();
    // Allocated once and not destroyed, so a centre that outlives other statics can still leave
    // the list at exit.
    static auto* running = new std::vector<CPDistributedMessagingCenter*>;
    return *running;
}

} // namespace

std::shared_ptr<CPDistributedMessagingCenter> CPDistributedMessagingCenter::centerNamed(std::string name) {
    return std::shared_ptr<CPDistributedMessagingCenter>(new CPDistributedMessagingCenter(std::move(name)));
}

CPDistributedMessagingCenter::~CPDistributedMessagingCenter() {
    // A centre that never served returns here, before servers() asserts the main thread.
    if (!serving_)
        return;
    std::erase(servers(), this);
    NotificationTransport::unsubscribe(Envelope::Kind::Message, name_);
}

bool CPDistributedMessagingCenter::sendMessageName(const std::string& message,
                                                   const std::optional<foundation::Dictionary>& userInfo) {
    foundation::Dictionary details{{"center", name_}};
    if (userInfo)
        details.set("userInfo", *userInfo);
    // Recorded in either case; only the kind tells a dropped message from a sent one.
    auto kind = bridged_ ? foundation::Recorder::kindMessage : foundation::Recorder::kindMessageDropped;
    foundation::Recorder::shared().record(kind, message, details);
    if (!bridged_)
        return false;
    NotificationTransport::broadcast(Envelope::message(name_, message, userInfo));
    return true;
}

void CPDistributedMessagingCenter::runServerOnCurrentThread() {
    // A second call must not list the centre twice, or each message would run its handler twice.
    if (serving_)
        return;
    serving_ = true;
    servers().push_back(this);
    NotificationTransport::subscribe(Envelope::Kind::Message, name_);
}

void CPDistributedMessagingCenter::registerForMessageName(const std::string& message,
                                                          MessageHandler handler) {
    handlers_[message] = std::move(handler);
}

void CPDistributedMessagingCenter::deliver(const std::string& center, const std::string& message,
                                           const foundation::Dictionary& userInfo) {
    // A copy, since a handler may start or destroy centres and so change the list during the loop.
    // A centre added meanwhile does not get this message.
    auto receivers = servers();
    for (auto* receiver : receivers) {
        // A handler that ran before may have destroyed this centre.
        if (std::ranges::find(servers(), receiver) == servers().end() || receiver->name_ != center)
            continue;
        auto handler = receiver->handlers_.find(message);
        if (handler == receiver->handlers_.end())
            continue;
        auto call = handler->second; // The handler may replace itself while it runs.
        call(message, userInfo);
    }
}

} // namespace notify
