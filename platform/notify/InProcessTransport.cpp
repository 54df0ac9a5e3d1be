/*
 * Delivers posts within this process by queueing envelope copies on the main run loop.
 */
#include "platform/notify/InProcessTransport.h"

#include "platform/foundation/RunLoop.h"

namespace notify {

void InProcessTransport::send(const Envelope& envelope) {
    foundation::RunLoop::main().post([envelope] { deliver(envelope); });
}

} // namespace notify
