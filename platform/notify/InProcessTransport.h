#pragma once

// Delivers every post to this process only, through the main run loop, as the bus
// would. The default transport, for unit tests.

#include "platform/notify/NotificationTransport.h"

namespace notify {

class InProcessTransport final : public NotificationTransport {
protected:
    void send(const Envelope& envelope) override;
    // Every post reaches this process's centres, which pick their observers themselves.
    void listen(Envelope::Kind, const std::string&) override {}
    void stopListening(Envelope::Kind, const std::string&) override {}
};

} // namespace notify
