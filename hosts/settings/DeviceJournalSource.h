#pragma once

// The inspector's events from the device's journal, which the launcher keeps for every
// process: the journal's file first (so a page opened after a respring still sees what
// caused it), then each line the launcher announces. Clearing asks the launcher.

#include "platform/display/InspectorSource.h"
#include "platform/foundation/Value.h"
#include "platform/notify/NotificationObservation.h"

#include <mutex>
#include <optional>
#include <string>

class DeviceJournalSource final : public display::InspectorSource {
public:
    DeviceJournalSource() = default;
    ~DeviceJournalSource() override;

    // Main thread.
    void start(Publish publish) override;
    void clear() override;
    std::optional<std::string> fileVersion(std::uint64_t sequence, bool after) const override;

private:
    static void announced(void* observer, const std::string& name, const std::optional<std::string>& object,
                          const foundation::Dictionary& userInfo);
    void publishLine(std::string line);

    Publish publish_;
    std::uint64_t lastSequence_ = 0;
    notify::NotificationObservation observation_{this};
};
