/*
 * Writes, reads and removes the small JSON file that tells other programs how to reach a running
 * device. Creating and replacing share one text form and one mode, and reading accepts a file only
 * after checking its type, owner, permissions, size and fields, in that order. A ticket is
 * returned only if its launcher process still exists.
 */
#include "hosts/device/DeviceTicket.h"

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/FolderHandle.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace device {

using foundation::Error;
using foundation::Result;

namespace {

// Larger than any ticket the launcher writes.
constexpr std::size_t maxTicketBytes = 64 * 1024;

std::filesystem::path ticketFile() {
    return *foundation::DeviceRoot::resolve(ticketPath);
}

std::string ticketName() {
    return std::filesystem::path(ticketPath).filename().string();
}

std::string textOf(const DeviceTicket& ticket) {
    // These keys and their types are what read() checks, so a change here needs the same change
    // there; busAddress is stored as "bus".
    nlohmann::json json = {{"port", ticket.port},
                           {"token", ticket.token},
                           {"bus", ticket.busAddress},
                           {"launcher", ticket.launcher}};
    return json.dump() + "\n";
}

} // namespace

Result<void> DeviceTicket::create() const {
    auto folder = foundation::FolderHandle::inDeviceRoot(runFolderPath);
    if (!folder)
        return folder.error();
    // Mode 0600 is needed by read(), which refuses a ticket with any group or other permission
    // bit.
    return foundation::FileSystem::writeNew(*folder, ticketName(), textOf(*this), 0600);
}

Result<void> DeviceTicket::replace() const {
    auto folder = foundation::FolderHandle::inDeviceRoot(runFolderPath);
    if (!folder)
        return folder.error();
    return foundation::FileSystem::writeAtomically(*folder, ticketName(), textOf(*this), 0600);
}

Result<DeviceTicket> DeviceTicket::read() {
    std::filesystem::path file = ticketFile();
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0)
        return Error{Error::Kind::Missing, "no device is running at " +
                                               foundation::DeviceRoot::current().string() +
                                               " (start one with `velmo run`)"};
    // Anyone else who could have written or read it could also steer the device.
    if (!S_ISREG(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 077) != 0)
        return Error{Error::Kind::Refused, file.string() + " is not a private file of this user"};
    // Tested before reading, so an oversized file is never loaded into memory.
    if (static_cast<std::size_t>(status.st_size) > maxTicketBytes)
        return Error{Error::Kind::TooLarge, file.string() + " is too large"};
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON gives a discarded value, which is not an object. That test
    // must come first, because indexing an array by key throws; in an object, a missing key reads
    // as null and fails its type test.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object() || !json["port"].is_number_integer() || !json["token"].is_string() ||
        !json["bus"].is_string() || !json["launcher"].is_number_integer())
        return Error{Error::Kind::Unreadable, file.string() + " is not a device ticket"};
    DeviceTicket ticket{json["port"].get<int>(), json["token"].get<std::string>(),
                        json["bus"].get<std::string>(), json["launcher"].get<pid_t>()};
    // A launcher that was killed outright leaves its ticket behind.
    if (ticket.launcher <= 0 || (::kill(ticket.launcher, 0) != 0 && errno == ESRCH))
        return Error{Error::Kind::Missing, "no device is running at " +
                                               foundation::DeviceRoot::current().string() +
                                               " (its launcher has gone; start one with `velmo run`)"};
    return ticket;
}

void DeviceTicket::remove() {
    // The entry itself goes, a link included, never what a link leads to.
    if (auto folder = foundation::FolderHandle::inDeviceRoot(runFolderPath))
        (void)folder->remove(ticketName());
}

std::string DeviceTicket::displayAddress() const {
    // The token follows "#", and browsers do not send that part of an address in the request.
    return "http://127.0.0.1:" + std::to_string(port) + "/#token=" + token;
}

} // namespace device
