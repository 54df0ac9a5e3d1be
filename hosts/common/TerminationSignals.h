#pragma once

// How a host stops: SIGTERM and SIGINT end the main run loop, so the process exits
// through main's return and its objects are torn down in order.

namespace terminationsignals {

// Blocks both signals and watches for them on the main run loop. Call it first in
// main, so every thread started later blocks them too.
void stopMainRunLoopWhenReceived();

} // namespace terminationsignals
