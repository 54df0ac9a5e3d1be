#include "platform/notify/PrivateBus.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Process.h"
#include "platform/notify/BusAddress.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace notify {

namespace {

constexpr const char* daemonProgram = "/usr/bin/dbus-daemon";
constexpr int startTimeoutMilliseconds = 10000;
constexpr int endedChecks = 20;
constexpr int endedCheckMilliseconds = 5;

foundation::Error failure(foundation::Error::Kind kind, std::string message) {
    return foundation::Error{kind, std::move(message)};
}

// dbus-daemon refuses a socket path longer than this ("Socket name too long"), though
// the kernel's sockaddr_un takes 107 bytes.
constexpr std::size_t maxDaemonSocketPath = 99;

bool fitsSocketAddress(const std::filesystem::path& path) {
    return path.native().size() <= maxDaemonSocketPath;
}

// A stable name for folder, so every process of one device finds the same short folder.
std::string hashName(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "velmo-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// Makes folder, or accepts it when it is already a real folder of ours, and leaves it 0700.
foundation::Result<void> makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return failure(foundation::Error::Kind::Io, "cannot create " + folder.string());
    struct stat status {};
    if (::lstat(folder.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        return failure(foundation::Error::Kind::Refused, folder.string() + ": it is a link, not a folder");
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        return failure(foundation::Error::Kind::Refused, folder.string() + " is not a folder of this user");
    if (::chmod(folder.c_str(), 0700) != 0)
        return failure(foundation::Error::Kind::Io, "cannot restrict " + folder.string());
    return {};
}

std::string escapedForXML(const std::string& text) {
    std::string escaped;
    for (char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

// Written afresh and moved into place, never through a link at its name.
foundation::Result<void> writeConfiguration(const std::filesystem::path& file,
                                            const std::filesystem::path& socket) {
    std::string text = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>" +
                       escapedForXML(BusAddress::ofSocket(socket)) +
                       "</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n";
    return foundation::FileSystem::writeAtomically(file, text);
}

// The first line the daemon prints on fd, within the start time-out.
std::string readAddress(int fd) {
    std::string text;
    char buffer[512];
    while (text.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        int result = ::poll(&ready, 1, startTimeoutMilliseconds);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return {};
        auto count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return {};
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

PrivateBus::~PrivateBus() {
    stop();
}

std::filesystem::path PrivateBus::socketPathFor(const std::filesystem::path& folder) {
    auto path = folder / "bus.socket";
    if (fitsSocketAddress(path))
        return path;
    auto name = hashName(std::filesystem::absolute(folder).lexically_normal().string());
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/') {
        auto candidate = std::filesystem::path(runtime) / name / "bus.socket";
        if (fitsSocketAddress(candidate))
            return candidate;
    }
    return std::filesystem::path("/tmp") / name / "bus.socket";
}

foundation::Result<std::string> PrivateBus::start(const std::filesystem::path& folder) {
    stop();
    auto socket = socketPathFor(folder);
    for (const auto& privateFolder : {folder, socket.parent_path()}) {
        if (auto made = makePrivateFolder(privateFolder); !made)
            return made.error();
    }
    auto configuration = folder / "bus.conf";
    if (auto written = writeConfiguration(configuration, socket); !written)
        return written.error();
    // A socket left by a daemon that did not end cleanly would stop the new one.
    std::error_code ignored;
    std::filesystem::remove(socket, ignored);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return failure(foundation::Error::Kind::Io, "cannot create a pipe");
    std::string configArgument = "--config-file=" + configuration.string();
    std::string addressArgument = "--print-address=" + std::to_string(pipeFds[1]);
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        // A launcher that takes its signals through a descriptor blocks them; the daemon
        // must not inherit that, or SIGTERM would never end it.
        if (!foundation::Process::prepareForkedChild(parent))
            ::_exit(127);
        ::fcntl(pipeFds[1], F_SETFD, 0);
        ::execl(daemonProgram, daemonProgram, configArgument.c_str(), "--nofork", addressArgument.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        return failure(foundation::Error::Kind::Io, "cannot start the bus daemon");
    }
    auto address = readAddress(pipeFds[0]);
    ::close(pipeFds[0]);
    daemon_ = child;
    if (address.empty()) {
        // A daemon killed before it was ready has closed its end of the pipe while it
        // ends; it stays known as ended, so a supervisor can tell.
        for (int check = 0; check < endedChecks && !hasExited(); ++check)
            ::poll(nullptr, 0, endedCheckMilliseconds);
        if (hasExited())
            return failure(foundation::Error::Kind::Io,
                           "the bus daemon ended (" + exitDescription() + ") before it was ready");
        stop();
        return failure(foundation::Error::Kind::Io, std::string("the bus daemon did not start: ") +
                                                        daemonProgram + " did not say where it listens");
    }
    address_ = address;
    socketPath_ = socket;
    return address_;
}

void PrivateBus::stop() {
    if (daemon_ > 0 && !hasExited()) {
        ::kill(daemon_, SIGTERM);
        while (::waitpid(daemon_, &waitStatus_, 0) < 0 && errno == EINTR) {
        }
    }
    if (!socketPath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(socketPath_, ignored);
    }
    daemon_ = -1;
    exited_ = false;
    address_.clear();
    socketPath_.clear();
}

bool PrivateBus::hasExited() {
    if (daemon_ <= 0 || exited_)
        return exited_;
    exited_ = foundation::Process::reapIfExited(daemon_, waitStatus_);
    return exited_;
}

std::string PrivateBus::exitDescription() const {
    return foundation::Process::exitDescription(waitStatus_);
}

} // namespace notify
