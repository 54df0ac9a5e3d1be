#include "hosts/velmo/MonitorCommand.h"

#include "hosts/device/DeviceTicket.h"
#include "hosts/device/JournalFile.h"
#include "hosts/velmo/CommandLine.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/Recorder.h"
#include "platform/foundation/ValueJson.h"
#include "platform/notify/BusTransport.h"
#include "platform/notify/JournalRelay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <sdbus-c++/sdbus-c++.h>
#include <set>
#include <sstream>
#include <thread>

namespace launcher::monitorcommand {

namespace {

using nlohmann::json;

constexpr int usageStatus = 64;
// How long a device may take to come back on a new bus, and how often the ticket is read.
constexpr auto newBusPatience = std::chrono::seconds(60);
constexpr auto newBusPoll = std::chrono::milliseconds(100);
constexpr const char* usage = "usage: velmo monitor [--root DIR] [--kind KIND]... [--json] [--history]\n";

constexpr const char* knownKinds[] = {
    foundation::Recorder::kindDarwinNotification,
    foundation::Recorder::kindDistributedNotification,
    foundation::Recorder::kindMessage,
    foundation::Recorder::kindMessageDropped,
    foundation::Recorder::kindFileWritten,
    foundation::Recorder::kindSound,
    foundation::Recorder::kindHaptic,
    foundation::Recorder::kindURLOpened,
    foundation::Recorder::kindProcessSpawned,
    foundation::Recorder::kindProcessStarted,
    foundation::Recorder::kindProcessExited,
    foundation::Recorder::kindBanner,
    foundation::Recorder::kindCleared,
};

struct Options {
    std::set<std::string> kinds; // empty: every kind
    bool json = false;
    bool history = false;
};

std::string knownKindList() {
    std::string list;
    for (const char* kind : knownKinds)
        list += std::string(list.empty() ? "" : ", ") + kind;
    return list;
}

// Each --kind, split at commas; false for a kind the device never records.
bool takeKinds(CommandLine& commandLine, std::set<std::string>& kinds) {
    while (true) {
        auto kind = commandLine.takeOption("--kind");
        if (!kind || !*kind)
            return kind.ok();
        std::istringstream list(**kind);
        for (std::string one; std::getline(list, one, ',');) {
            if (std::find(std::begin(knownKinds), std::end(knownKinds), one) == std::end(knownKinds)) {
                std::fprintf(stderr, "velmo monitor: no kind %s; the kinds are %s\n", one.c_str(),
                             knownKindList().c_str());
                return false;
            }
            kinds.insert(one);
        }
    }
}

std::string wallClock(std::int64_t milliseconds) {
    std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milliseconds % 1000));
    return text;
}

std::string uptime(std::int64_t milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "+%lld.%03llds", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

// Prints one journal line as the options ask. The history and the bus may both carry a
// line: one whose sequence is not past the last printed is skipped.
void show(const std::string& line, const Options& options, std::uint64_t& lastSequence) {
    auto event = json::parse(line, nullptr, false);
    if (!event.is_object() || !event["kind"].is_string() || !event["sequence"].is_number_unsigned())
        return;
    auto sequence = event["sequence"].get<std::uint64_t>();
    if (sequence <= lastSequence)
        return;
    lastSequence = sequence;
    if (!options.kinds.empty() && !options.kinds.contains(event["kind"].get<std::string>()))
        return;
    std::string text = options.json ? line : textLine(line);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void showAnnounced(sdbus::Message& signal, const Options& options, std::uint64_t& lastSequence) {
    auto envelope = notify::BusTransport::decode(signal);
    auto userInfo = envelope ? envelope->decodedUserInfo() : std::nullopt;
    if (auto line = userInfo ? userInfo->string("line") : std::nullopt)
        show(*line, options, lastSequence);
}

void showHistory(const Options& options, std::uint64_t& lastSequence) {
    for (const std::string& line : device::journalfile::lines())
        show(line, options, lastSequence);
}

// The bus the device's ticket names once it is not `old` any more: the launcher replaces
// the ticket when it has started a new bus. Nothing when no device runs any more or none
// came in time.
std::optional<std::string> newBusOf(const std::string& old) {
    for (auto deadline = std::chrono::steady_clock::now() + newBusPatience;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(newBusPoll)) {
        auto ticket = device::DeviceTicket::read();
        if (!ticket && ticket.error().kind == foundation::Error::Kind::Missing)
            return std::nullopt;
        if (ticket && ticket->busAddress != old)
            return ticket->busAddress;
    }
    return std::nullopt;
}

} // namespace

std::string textLine(const std::string& journalLine) {
    auto event = json::parse(journalLine, nullptr, false);
    if (!event.is_object())
        return journalLine;
    auto number = [&](const char* key) {
        return event[key].is_number() ? event[key].get<std::int64_t>() : 0;
    };
    auto text = [&](const char* key) { return event[key].is_string() ? event[key].get<std::string>() : ""; };
    std::string out = uptime(number("uptime")) + " " + wallClock(number("time")) + " " + text("process") +
                      " " + text("kind") + " " + text("name");
    const json& details = event["details"];
    if (details.is_object() && !details.empty())
        out += " " + foundation::ValueJson::compact(details);
    return out;
}

int main(const std::vector<std::string>& arguments) {
    CommandLine commandLine(arguments);
    if (commandLine.takeHelp()) {
        std::printf("%s", usage);
        return 0;
    }
    Options options;
    auto root = commandLine.takeRoot();
    bool kindsRead = takeKinds(commandLine, options.kinds);
    options.json = commandLine.takeFlag("--json");
    options.history = commandLine.takeFlag("--history");
    if (!root || !kindsRead || !commandLine.words().empty()) {
        std::fprintf(stderr, "%s", usage);
        return usageStatus;
    }
    foundation::DeviceRoot::setCurrent(*root);
    std::uint64_t lastSequence = 0;
    auto ticket = device::DeviceTicket::read();
    if (!ticket && options.history && ticket.error().kind == foundation::Error::Kind::Missing) {
        // A stopped device's journal is still there to read.
        showHistory(options, lastSequence);
        std::fprintf(stderr, "velmo monitor: the device is not running; that was its journal\n");
        return 0;
    }
    if (!ticket) {
        std::fprintf(stderr, "velmo monitor: %s\n", ticket.error().message.c_str());
        return 1;
    }
    std::string bus = ticket->busAddress;
    for (;;) {
        try {
            auto connection = sdbus::createSessionBusConnectionWithAddress(bus);
            sdbus::Slot match = connection->addMatch(
                notify::BusTransport::matchRule(notify::Envelope::Kind::Distributed,
                                                notify::JournalRelay::eventNotification),
                [&](sdbus::Message& signal) { showAnnounced(signal, options, lastSequence); });
            // The match is in place once addMatch returns: from here on nothing is missed.
            // What the journal holds already comes first (and, on a new bus, what happened
            // while the monitor was away); the bus's lines wait until the loop runs.
            if (options.history)
                showHistory(options, lastSequence);
            std::fprintf(stderr, "velmo monitor: listening to the device at %s\n", root->c_str());
            connection->enterEventLoop();
            return 0;
        } catch (const sdbus::Error& error) {
            // The launcher starts a new bus when its bus ends; the monitor follows it there.
            auto next = newBusOf(bus);
            if (!next) {
                std::fprintf(stderr, "velmo monitor: lost the device's bus (%s)\n",
                             error.getMessage().c_str());
                return 1;
            }
            std::fprintf(
                stderr, "velmo monitor: the device's bus ended; what happened meanwhile is in its journal\n");
            bus = *next;
        }
    }
    return 0;
}

} // namespace launcher::monitorcommand
