/*
 * Turns each event the process-wide recorder reports into a dictionary and broadcasts it as a
 * distributed envelope while a relay object lives. encode() and decode() are the two ends of that
 * path and share the same eight keys, so a key or type changed in one must change in the other.
 */
#include "platform/notify/JournalRelay.h"

#include "platform/notify/NotificationTransport.h"

#include <limits>

namespace notify {

using foundation::Dictionary;
using foundation::RecordedEvent;
using foundation::Recorder;

namespace {

// A missing key gives nullopt, just like a value for which asInteger() yields none, so decode()
// needs a single check per field.
std::optional<std::int64_t> integerIn(const Dictionary& dictionary, std::string_view key) {
    const foundation::Value* value = dictionary.find(key);
    return value ? value->asInteger() : std::nullopt;
}

// Details the journal would not keep are not sent: a large user info (an app list, a
// preset) would cross the bus again for nothing.
Dictionary detailsForTheJournal(const Dictionary& details) {
    // A result of 16383 lets the details through whole; 16384 already replaces them. The
    // replacement is a dictionary too, so decode() still finds the type it expects under
    // "details".
    if (Recorder::detailsBytesAtLeast(details, JournalRelay::largestDetails) < JournalRelay::largestDetails)
        return details;
    return Dictionary{{"elided", "over " + std::to_string(JournalRelay::largestDetails) +
                                     " bytes of details, too large to keep"}};
}

} // namespace

JournalRelay::JournalRelay() {
    Recorder::shared().setKeepsFileVersions(true);
    // The lambda captures nothing, so it does not depend on the relay object. Events may be
    // recorded on any thread, as broadcast() moves the send to the main one.
    listener_ = Recorder::shared().addListener([](const RecordedEvent& event) {
        NotificationTransport::broadcast(
            Envelope::distributed(recordedNotification, std::nullopt, encode(event), true));
    });
}

JournalRelay::~JournalRelay() {
    Recorder::shared().removeListener(listener_);
    Recorder::shared().setKeepsFileVersions(false);
}

void JournalRelay::requestClear() {
    NotificationTransport::broadcast(
        Envelope::distributed(clearNotification, std::nullopt, std::nullopt, true));
}

Dictionary JournalRelay::encode(const RecordedEvent& event) {
    return Dictionary{
        {"sequence", static_cast<std::int64_t>(event.sequence)},
        {"kind", event.kind},
        {"name", event.name},
        {"details", detailsForTheJournal(event.details)},
        {"time", event.wallMilliseconds},
        {"monotonic", event.monotonicMilliseconds},
        {"process", event.process},
        {"pid", static_cast<std::int64_t>(event.pid)},
    };
}

std::optional<RecordedEvent> JournalRelay::decode(const Dictionary& encoded) {
    auto sequence = integerIn(encoded, "sequence");
    auto kind = encoded.string("kind");
    auto name = encoded.string("name");
    auto details = encoded.dictionary("details");
    auto time = integerIn(encoded, "time");
    auto monotonic = integerIn(encoded, "monotonic");
    auto process = encoded.string("process");
    auto pid = integerIn(encoded, "pid");
    // The ranges are checked before the casts below: with a 32-bit int, pid 2147483647 is kept and
    // 2147483648 refused, and a sequence of -1 would otherwise become a huge unsigned number.
    if (!sequence || !kind || !name || !details || !time || !monotonic || !process || !pid || *pid < 0 ||
        *pid > std::numeric_limits<int>::max() || *sequence < 0)
        return std::nullopt;
    RecordedEvent event;
    event.sequence = static_cast<std::uint64_t>(*sequence);
    event.kind = *kind;
    event.name = *name;
    event.details = *details;
    event.wallMilliseconds = *time;
    event.monotonicMilliseconds = *monotonic;
    event.process = *process;
    event.pid = static_cast<int>(*pid);
    return event;
}

} // namespace notify
