#pragma once

// A named messaging centre. Clients send one-way messages with user info to a centre
// name; a process that runs the centre's server receives them. A send leaves the
// process only from a centre the sandbox bridge was applied to
// (rocketbootstrap_distributedmessagingcenter_apply); any other send is dropped.
//
// Each send is recorded (a message, or a dropped message) with details holding
// "center" and, when given, "userInfo".

#include "platform/foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace notify {

class CPDistributedMessagingCenter {
public:
    using MessageHandler =
        std::function<void(const std::string& message, const foundation::Dictionary& userInfo)>;

    // A new centre object for name; each is bridged on its own.
    static std::shared_ptr<CPDistributedMessagingCenter> centerNamed(std::string name);
    ~CPDistributedMessagingCenter();
    CPDistributedMessagingCenter(const CPDistributedMessagingCenter&) = delete;
    CPDistributedMessagingCenter& operator=(const CPDistributedMessagingCenter&) = delete;

    const std::string& name() const { return name_; }

    // One way: no reply. False when the message was dropped.
    bool sendMessageName(const std::string& message,
                         const std::optional<foundation::Dictionary>& userInfo = std::nullopt);

    // The receiving side, on the main thread: messages to this centre's name reach the
    // handler registered for their name until the centre is destroyed.
    void runServerOnCurrentThread();
    void registerForMessageName(const std::string& message, MessageHandler handler);

    // Called by the transport, on the main thread, for a message that arrived.
    static void deliver(const std::string& center, const std::string& message,
                        const foundation::Dictionary& userInfo);

private:
    explicit CPDistributedMessagingCenter(std::string name) : name_(std::move(name)) {}
    friend void rocketbootstrap_distributedmessagingcenter_apply(
        const std::shared_ptr<CPDistributedMessagingCenter>& center);

    std::string name_;
    bool bridged_ = false;
    bool serving_ = false;
    std::map<std::string, MessageHandler> handlers_;
};

} // namespace notify
