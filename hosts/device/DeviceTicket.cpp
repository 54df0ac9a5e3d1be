#include "hosts/device/DeviceTicket.h"

#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"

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

Result<void> writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Error{Error::Kind::Io,
                         std::string("cannot write the device ticket: ") + std::strerror(errno)};
        written += static_cast<std::size_t>(count);
    }
    return {};
}

} // namespace

Result<void> DeviceTicket::create() const {
    std::filesystem::path file = ticketFile();
    int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return Error{errno == EEXIST ? Error::Kind::Refused : Error::Kind::Io,
                     "cannot create " + file.string() + ": " + std::strerror(errno)};
    nlohmann::json json = {{"port", port}, {"token", token}, {"bus", busAddress}, {"launcher", launcher}};
    Result<void> written = writeAll(descriptor, json.dump() + "\n");
    if (::fsync(descriptor) != 0 && written)
        written = Error{Error::Kind::Io, "cannot write " + file.string()};
    ::close(descriptor);
    return written;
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
    if (static_cast<std::size_t>(status.st_size) > maxTicketBytes)
        return Error{Error::Kind::TooLarge, file.string() + " is too large"};
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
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
    std::error_code ignored;
    std::filesystem::remove(ticketFile(), ignored);
}

std::string DeviceTicket::displayAddress() const {
    return "http://127.0.0.1:" + std::to_string(port) + "/?token=" + token;
}

} // namespace device
