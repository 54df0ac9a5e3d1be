#pragma once

// Posts as D-Bus signals on the device's private bus, broadcast to every process that
// observes their name (the first argument), the poster included. The connection lives
// on the main thread and is driven by the main run loop.
//
// Signals (object path objectPath, interface interfaceName):
//   Darwin(s name)
//   Distributed(s name, s object, b hasObject, ay userInfo, b deliverImmediately)
//   Message(s center, s name, ay userInfo)

#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notify/NotificationTransport.h"

#include <map>
#include <memory>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <string>
#include <string_view>

namespace notify {

class BusTransport final : public NotificationTransport {
public:
    static constexpr const char* objectPath = "/lan/velmo/notify";
    static constexpr const char* interfaceName = "lan.velmo.Notify";
    static constexpr const char* darwinSignal = "Darwin";
    static constexpr const char* distributedSignal = "Distributed";
    static constexpr const char* messageSignal = "Message";

    // Joins the bus at address and subscribes; main thread only.
    static foundation::Result<std::unique_ptr<BusTransport>> connect(const std::string& address);
    ~BusTransport() override;

    // The envelope a signal carries; nullopt for anything but one of our signals with
    // exactly its arguments and user info within the cap.
    static std::optional<Envelope> decode(sdbus::Message& signal);
    // Sends envelope as our signal from emitter, an object at objectPath of a connection
    // that is not a transport's (the launcher's); throws sdbus::Error as emitSignal does.
    static void emit(sdbus::IObject& emitter, const Envelope& envelope);
    // The match rule for our signals of kind whose first argument is key.
    static std::string matchRule(Envelope::Kind kind, const std::string& key);

protected:
    void send(const Envelope& envelope) override;
    void listen(Envelope::Kind kind, const std::string& key) override;
    void stopListening(Envelope::Kind kind, const std::string& key) override;

private:
    explicit BusTransport(std::unique_ptr<sdbus::IConnection> connection);
    // As decode, the user info left where it lies in signal (valid while signal lives).
    static std::optional<Envelope> decodeInPlace(sdbus::Message& signal, std::string_view& userInfo);
    void receive(sdbus::Message& signal);
    void processPending();
    void updatePolling();
    void stopPolling();

    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IObject> emitter_;
    std::map<std::pair<Envelope::Kind, std::string>, sdbus::Slot> subscriptions_;
    foundation::RunLoop::Id watch_ = 0;
    foundation::RunLoop::Timer timeout_;
};

} // namespace notify
