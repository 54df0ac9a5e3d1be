/*
 * Turns SIGTERM and SIGINT into a readable descriptor, so stopping is ordinary run loop work
 * rather than code inside a signal handler.
 */
#include "hosts/common/TerminationSignals.h"

#include "platform/foundation/RunLoop.h"

#include <csignal>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>

namespace terminationsignals {

void stopMainRunLoopWhenReceived() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // The signals must already be blocked, or their default action would end the process first.
    int descriptor = ::signalfd(-1, &signals, SFD_CLOEXEC);
    foundation::RunLoop::main().watchDescriptor(descriptor, POLLIN,
                                                [](short) { foundation::RunLoop::main().stop(); });
}

} // namespace terminationsignals
