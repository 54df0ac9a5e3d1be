#include "platform/notify/BusTransport.h"

#include "platform/notify/BusAddress.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <systemd/sd-bus.h>
#include <utility>

namespace notify {

namespace {

// sdbus-c++ 1.2 moves an array one element at a time; the sd-bus message it wraps takes
// and gives a byte array in one call.
sd_bus_message* sdBusMessageOf(sdbus::Message& message) {
    struct Access : sdbus::Message {
        static void* sdbus::Message::*pointer() { return &Access::msg_; }
    };
    return static_cast<sd_bus_message*>(message.*Access::pointer());
}

void appendBytes(sdbus::Message& message, const std::string& bytes) {
    if (int result = sd_bus_message_append_array(sdBusMessageOf(message), 'y', bytes.data(), bytes.size());
        result < 0)
        throw sdbus::createError(-result, "cannot append the user info");
}

// Reads an "ay" argument where it lies in the message, so bytes are valid while the
// message lives; false when it is missing, of another type or over the cap.
bool readBytes(sdbus::Message& message, std::string_view& bytes) {
    const void* data = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_array(sdBusMessageOf(message), 'y', &data, &size) < 0 ||
        size > Envelope::maxUserInfoBytes)
        return false;
    bytes = std::string_view(static_cast<const char*>(data), size);
    return true;
}

template <typename... Values> bool readValues(sdbus::Message& message, Values&... values) {
    ((message >> values), ...);
    return static_cast<bool>(message);
}

// A match rule value: quoted, with a quote inside written as '\''.
std::string quotedForMatch(const std::string& value) {
    std::string quoted = "'";
    for (char character : value)
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return quoted + "'";
}

bool atEnd(sdbus::Message& message) {
    std::string type, contents;
    message.peekType(type, contents);
    return type.empty() || type[0] == '\0';
}

// Every argument but the user info, which is left in the signal (see readBytes).
bool readArguments(sdbus::Message& signal, Envelope& envelope, std::string_view& userInfo) {
    auto member = signal.getMemberName();
    if (member == BusTransport::darwinSignal) {
        envelope.kind = Envelope::Kind::Darwin;
        return readValues(signal, envelope.name);
    }
    if (member == BusTransport::distributedSignal) {
        envelope.kind = Envelope::Kind::Distributed;
        std::string object;
        bool hasObject = false;
        if (!readValues(signal, envelope.name, object, hasObject) || !readBytes(signal, userInfo) ||
            !readValues(signal, envelope.deliverImmediately))
            return false;
        if (hasObject)
            envelope.object = std::move(object);
        return true;
    }
    if (member == BusTransport::messageSignal) {
        envelope.kind = Envelope::Kind::Message;
        return readValues(signal, envelope.center, envelope.name) && readBytes(signal, userInfo);
    }
    return false;
}

const char* signalName(Envelope::Kind kind) {
    switch (kind) {
    case Envelope::Kind::Darwin:
        return BusTransport::darwinSignal;
    case Envelope::Kind::Distributed:
        return BusTransport::distributedSignal;
    case Envelope::Kind::Message:
        return BusTransport::messageSignal;
    }
    return BusTransport::darwinSignal;
}

void appendArguments(sdbus::Signal& signal, const Envelope& envelope) {
    switch (envelope.kind) {
    case Envelope::Kind::Darwin:
        signal << envelope.name;
        break;
    case Envelope::Kind::Distributed:
        signal << envelope.name << envelope.object.value_or("") << envelope.object.has_value();
        appendBytes(signal, envelope.userInfo);
        signal << envelope.deliverImmediately;
        break;
    case Envelope::Kind::Message:
        signal << envelope.center << envelope.name;
        appendBytes(signal, envelope.userInfo);
        break;
    }
}

} // namespace

foundation::Result<std::unique_ptr<BusTransport>> BusTransport::connect(const std::string& address) {
    // NOTE: sdbus-c++ 1.2 leaks its half-made connection when the bus cannot be reached,
    // so a socket that is not there is refused before it gets that far.
    if (auto socket = BusAddress::socketPathOf(address); socket && !std::filesystem::is_socket(*socket))
        return foundation::Error{foundation::Error::Kind::Missing, "no bus at " + *socket};
    try {
        auto transport = std::unique_ptr<BusTransport>(
            new BusTransport(sdbus::createSessionBusConnectionWithAddress(address)));
        return transport;
    } catch (const sdbus::Error& error) {
        return foundation::Error{foundation::Error::Kind::Io, "cannot join the bus: " + error.getMessage()};
    }
}

BusTransport::BusTransport(std::unique_ptr<sdbus::IConnection> connection)
    : connection_(std::move(connection)), emitter_(sdbus::createObject(*connection_, objectPath)) {
    auto pollData = connection_->getEventLoopPollData();
    watch_ = foundation::RunLoop::main().watchDescriptor(pollData.fd, pollData.events,
                                                         [this](short) { processPending(); });
    updatePolling();
}

std::string BusTransport::matchRule(Envelope::Kind kind, const std::string& key) {
    return std::string("type='signal',path='") + objectPath + "',interface='" + interfaceName + "',member='" +
           signalName(kind) + "',arg0=" + quotedForMatch(key);
}

void BusTransport::listen(Envelope::Kind kind, const std::string& key) {
    try {
        subscriptions_[{kind, key}] =
            connection_->addMatch(matchRule(kind, key), [this](sdbus::Message& signal) { receive(signal); });
    } catch (const sdbus::Error&) {
        // The bus refused the rule (too many of them): posts of this key are not received.
    }
    // Adding the match waited for the bus, and signals may have been queued meanwhile.
    updatePolling();
}

void BusTransport::stopListening(Envelope::Kind kind, const std::string& key) {
    subscriptions_.erase({kind, key});
    updatePolling();
}

BusTransport::~BusTransport() {
    auto& loop = foundation::RunLoop::main();
    loop.unwatch(watch_);
}

std::optional<Envelope> BusTransport::decode(sdbus::Message& signal) {
    std::string_view userInfo;
    auto envelope = decodeInPlace(signal, userInfo);
    if (envelope)
        envelope->userInfo.assign(userInfo);
    return envelope;
}

std::optional<Envelope> BusTransport::decodeInPlace(sdbus::Message& signal, std::string_view& userInfo) {
    try {
        Envelope envelope;
        if (!readArguments(signal, envelope, userInfo) || !atEnd(signal))
            return std::nullopt;
        return envelope;
    } catch (const sdbus::Error&) {
        return std::nullopt; // Arguments of other types than ours.
    }
}

void BusTransport::emit(sdbus::IObject& emitter, const Envelope& envelope) {
    auto signal = emitter.createSignal(interfaceName, signalName(envelope.kind));
    appendArguments(signal, envelope);
    emitter.emitSignal(signal);
}

void BusTransport::send(const Envelope& envelope) {
    try {
        emit(*emitter_, envelope);
    } catch (const sdbus::Error&) {
        // The bus refused the signal (too large, or the connection is gone): the post is lost,
        // as a post without listeners is.
    }
    // A large signal may be left half-sent: updatePolling asks for POLLOUT until it is out.
    updatePolling();
}

void BusTransport::receive(sdbus::Message& signal) {
    std::string_view bytes;
    auto envelope = decodeInPlace(signal, bytes);
    // Parsed where the bytes lie: a large user info is not copied out of the message first.
    auto userInfo = envelope ? Envelope::decodeUserInfo(bytes) : std::nullopt;
    if (!userInfo)
        return;
    // Delivered from a task of its own, so a callback may even replace the transport.
    foundation::RunLoop::main().post(
        [envelope = std::move(*envelope), userInfo = std::move(*userInfo)] { deliver(envelope, userInfo); });
}

void BusTransport::processPending() {
    try {
        while (connection_->processPendingRequest()) {
        }
    } catch (const sdbus::Error&) {
        stopPolling();
        return;
    }
    updatePolling();
}

void BusTransport::updatePolling() {
    auto& loop = foundation::RunLoop::main();
    timeout_.cancel();
    try {
        auto pollData = connection_->getEventLoopPollData();
        loop.changeWatchedEvents(watch_, pollData.events);
        int milliseconds = pollData.getPollTimeout();
        if (milliseconds >= 0)
            timeout_ = loop.addTimer(std::chrono::milliseconds(milliseconds), [this] { processPending(); });
    } catch (const sdbus::Error&) {
        stopPolling();
    }
}

void BusTransport::stopPolling() {
    // The connection is broken (the bus went away): a dead descriptor is not polled again.
    foundation::RunLoop::main().unwatch(watch_);
}

} // namespace notify
