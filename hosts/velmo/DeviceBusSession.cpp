#include "hosts/velmo/DeviceBusSession.h"

#include "hosts/device/DeviceTicket.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotificationTransport.h"

namespace launcher {

foundation::Result<std::unique_ptr<DeviceBusSession>> DeviceBusSession::join() {
    auto ticket = device::DeviceTicket::read();
    if (!ticket)
        return ticket.error();
    if (auto joined = notify::NotificationTransport::useBus(ticket->busAddress); !joined)
        return joined.error();
    std::unique_ptr<DeviceBusSession> session(new DeviceBusSession);
    session->relay_.emplace();
    return session;
}

DeviceBusSession::~DeviceBusSession() {
    // Posts leave from the main run loop; leaving the bus flushes what is left.
    foundation::RunLoop::main().runUntilIdle();
    relay_.reset();
    notify::NotificationTransport::useInProcess();
}

} // namespace launcher
