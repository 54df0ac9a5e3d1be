#include "hosts/velmo/MonitorCommand.h"

#include "hosts/device/DeviceTicket.h"
#include "hosts/velmo/CommandLine.h"
#include "hosts/velmo/UserInfoText.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/notify/BusTransport.h"

#include <cstdio>
#include <sdbus-c++/sdbus-c++.h>

namespace launcher {

namespace {

constexpr int usageStatus = 64;

std::string lineFor(const notify::Envelope& envelope) {
    using Kind = notify::Envelope::Kind;
    if (envelope.kind == Kind::Darwin)
        return "darwin " + envelope.name;
    auto userInfo = envelope.decodedUserInfo();
    std::string userInfoText = userInfo ? UserInfoText::compact(*userInfo) : "(unreadable user info)";
    if (envelope.kind == Kind::Message)
        return "message " + envelope.center + " " + envelope.name + " " + userInfoText;
    std::string object = envelope.object ? " object=" + *envelope.object : "";
    return "distributed " + envelope.name + object + " " + userInfoText;
}

void print(sdbus::Message& signal) {
    if (auto envelope = notify::BusTransport::decode(signal)) {
        std::printf("%s\n", lineFor(*envelope).c_str());
        std::fflush(stdout);
    }
}

} // namespace

int MonitorCommand::main(const std::vector<std::string>& arguments) {
    CommandLine commandLine(arguments);
    auto root = commandLine.takeRoot();
    if (!root || !commandLine.words().empty()) {
        std::fprintf(stderr, "usage: velmo monitor [--root DIR]\n");
        return usageStatus;
    }
    foundation::DeviceRoot::setCurrent(*root);
    auto ticket = device::DeviceTicket::read();
    if (!ticket) {
        std::fprintf(stderr, "velmo monitor: %s\n", ticket.error().message.c_str());
        return 1;
    }
    try {
        auto connection = sdbus::createSessionBusConnectionWithAddress(ticket->busAddress);
        std::string rule = std::string("type='signal',path='") + notify::BusTransport::objectPath +
                           "',interface='" + notify::BusTransport::interfaceName + "'";
        sdbus::Slot match = connection->addMatch(rule, &print);
        // The match is in place once addMatch returns: from here on nothing is missed.
        std::fprintf(stderr, "velmo monitor: listening to the device at %s\n", root->c_str());
        connection->enterEventLoop();
    } catch (const sdbus::Error& error) {
        std::fprintf(stderr, "velmo monitor: lost the device's bus (%s)\n", error.getMessage().c_str());
        return 1;
    }
    return 0;
}

} // namespace launcher
