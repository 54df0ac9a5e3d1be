#pragma once

// A recorded event as one line of JSON, the form the inspector, `velmo monitor` and the
// device's journal share:
//   {"sequence", "kind", "name", "process", "pid", "time" (ms since 1970),
//    "uptime" (ms since the device booted), "details"}
// The details are ValueJson's. Text that is not valid UTF-8 never fails the line.

#include "platform/foundation/Recorder.h"

#include <cstdint>
#include <string>

namespace foundation {

class RecordedEventJson {
public:
    // bootMonotonicMilliseconds: the monotonic clock when the device booted.
    static std::string line(const RecordedEvent& event, std::int64_t bootMonotonicMilliseconds);
};

} // namespace foundation
