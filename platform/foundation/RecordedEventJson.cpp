/*
 * Builds a JSON object from a recorded event and has ValueJson write it as compact text.
 */
#include "platform/foundation/RecordedEventJson.h"

#include "platform/foundation/ValueJson.h"

namespace foundation {

std::string RecordedEventJson::line(const RecordedEvent& event, std::int64_t bootMonotonicMilliseconds) {
    // Uptime is the difference of two monotonic readings: an event at 5000 after a boot at 2000
    // gives 3000.
    return ValueJson::compact(nlohmann::json{
        {"sequence", event.sequence},
        {"kind", event.kind},
        {"name", event.name},
        {"process", event.process},
        {"pid", event.pid},
        {"time", event.wallMilliseconds},
        {"uptime", event.monotonicMilliseconds - bootMonotonicMilliseconds},
        {"details", ValueJson::json(event.details)},
    });
}

} // namespace foundation
