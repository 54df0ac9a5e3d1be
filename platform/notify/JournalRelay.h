#pragma once

// Hands every event this process records to the device's journal, which the launcher
// keeps, and names the journal's notifications. While a relay lives, file writes keep
// their bytes before and after, so the journal can show the write as a diff.
//
// Distributed notifications of the device (sent by the transport alone, so they are
// never recorded themselves):
//   "lan.velmo.journal.recorded"  process → launcher: the event (encode())
//   "lan.velmo.journal.clear"     anyone → launcher: forget every event
//   "lan.velmo.journal.event"     launcher → everyone: {"line": the journal's JSON line}
// A clear is journaled as an event of kind Recorder::kindCleared.

#include "platform/foundation/Recorder.h"
#include "platform/foundation/Value.h"

#include <optional>

namespace notify {

class JournalRelay {
public:
    static constexpr const char* recordedNotification = "lan.velmo.journal.recorded";
    static constexpr const char* clearNotification = "lan.velmo.journal.clear";
    static constexpr const char* eventNotification = "lan.velmo.journal.event";
    // The journal keeps lines of at most this size; an event whose details alone are
    // larger is sent with a note of them instead.
    static constexpr std::size_t largestDetails = 16 * 1024;

    JournalRelay();
    ~JournalRelay();
    JournalRelay(const JournalRelay&) = delete;
    JournalRelay& operator=(const JournalRelay&) = delete;

    // Asks the launcher to clear the journal. Any thread.
    static void requestClear();

    static foundation::Dictionary encode(const foundation::RecordedEvent& event);
    // Nullopt unless every field is there with its type.
    static std::optional<foundation::RecordedEvent> decode(const foundation::Dictionary& encoded);

private:
    int listener_ = 0;
};

} // namespace notify
