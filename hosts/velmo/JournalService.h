#pragma once

// The launcher's side of the device's journal on the bus: it takes the events every
// process relays (JournalRelay), journals them, and announces each journaled line to
// the device (the inspector, `velmo monitor`); it clears the journal on request. The
// launcher's own events (processes started and ended) are journaled through it too.
// The connection is polled by the launcher's own loop: pollDescriptor(), then process().

#include "hosts/velmo/Journal.h"
#include "platform/foundation/Result.h"

#include <memory>
#include <poll.h>
#include <sdbus-c++/sdbus-c++.h>
#include <string>

namespace launcher {

class JournalService {
public:
    // Journals at once; it hears the device and announces lines once it has joined a bus.
    explicit JournalService(std::unique_ptr<Journal> journal);

    // Joins the device's bus, leaving the one it was on: at boot, and again whenever the
    // launcher has had to start a new bus.
    foundation::Result<void> join(const std::string& busAddress);

    // What to poll for, and how long at most (milliseconds; -1 for no limit).
    pollfd pollDescriptor() const;
    int pollTimeout() const;
    // Handles what arrived and sends what is queued.
    void process();

    void record(std::string kind, std::string name, foundation::Dictionary details = {});
    const Journal& journal() const { return *journal_; }

private:
    void received(sdbus::Message& signal);
    void announce(const std::string& line);

    std::unique_ptr<Journal> journal_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> emitter_;
    sdbus::Slot recorded_;
    sdbus::Slot clear_;
};

} // namespace launcher
