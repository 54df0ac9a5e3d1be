/*
 * Takes a picture of the device's page by running a node script in a child process. The steps that
 * can fail early come first: the file name, the build's folder, then node on PATH. After that the
 * child is started and its output gathered until it exits or the deadline passes. The output is
 * shown only as part of an error; success prints the picture's absolute path.
 */
#include "hosts/velmo/ScreenshotCommand.h"

#include "hosts/device/BuildOutputs.h"
#include "hosts/velmo/ChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace launcher::screenshotcommand {

namespace fs = std::filesystem;
using foundation::Error;
using foundation::Result;

namespace {

constexpr auto patience = std::chrono::seconds(60);

// The first executable match in PATH order wins. An unset PATH gives no match, and empty entries
// are passed over.
std::optional<fs::path> onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        fs::path candidate = fs::path(folder) / name;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

Result<void> take(const device::DeviceTicket& ticket, const fs::path& file) {
    // The comparison minds case: "a.png" passes, while "a.PNG" and "a" are refused.
    if (file.extension() != ".png")
        return Error{Error::Kind::Invalid, "screenshot takes a FILE.png"};
    auto build = device::BuildOutputs::ofRunningExecutable();
    if (!build)
        return build.error();
    fs::path script = build->settingsHost.parent_path() / "velmo-screenshot.mjs";
    auto node = onPath("node");
    if (!node)
        return Error{Error::Kind::Missing, "no node on PATH (scripts/setup installs it)"};
    auto child = ChildProcess::start("node", *node,
                                     {script.string(), ticket.displayAddress(), fs::absolute(file).string()},
                                     {.errors = ChildProcess::Errors::Captured, .environment = {}});
    if (!child)
        return child.error();
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!(*child)->hasExited() && std::chrono::steady_clock::now() < deadline) {
        // The poll wakes at least every 100 ms, so an exit without output is still noticed. With
        // no descriptor it watches nothing and is only a pause, which keeps the loop from
        // spinning.
        pollfd descriptor{(*child)->outputDescriptor(), POLLIN, 0};
        ::poll(&descriptor, descriptor.fd >= 0 ? 1 : 0, 100);
        (*child)->readOutput([&](std::string_view line) { output += std::string(line) + "\n"; });
    }
    if (!(*child)->hasExited())
        return Error{Error::Kind::Timeout, "the browser did not take the screenshot within 60 seconds"};
    if ((*child)->exitDescription() != "exit status 0")
        return Error{Error::Kind::Io, "the browser could not take the screenshot:\n" + output};
    std::printf("%s\n", fs::absolute(file).c_str());
    return {};
}

} // namespace launcher::screenshotcommand
