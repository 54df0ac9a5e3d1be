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
    static foundation::Result<std::unique_ptr<JournalService>> start(const std::string& busAddress,
                                                                     std::unique_ptr<Journal> journal);

    // What to poll for, and how long at most (milliseconds; -1 for no limit).
    pollfd pollDescriptor() const;
    int pollTimeout() const;
    // Handles what arrived and sends what is queued.
    void process();

    void record(std::string kind, std::string name, foundation::Dictionary details = {});
    const Journal& journal() const { return *journal_; }

private:
    JournalService(std::unique_ptr<sdbus::IConnection> connection, std::unique_ptr<Journal> journal);
    void received(sdbus::Message& signal);
    void announce(const std::string& line);

    std::unique_ptr<Journal> journal_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> emitter_;
    sdbus::Slot recorded_;
    sdbus::Slot clear_;
};

} // namespace launcher
