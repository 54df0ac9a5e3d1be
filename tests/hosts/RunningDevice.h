#pragma once

// A device booted by the real launcher in a temporary root, for tests that drive it as
// a person would: `velmo run --root R --port 0`, then `velmo ctl` and `velmo monitor`.

#include "hosts/device/BuildOutputs.h"
#include "hosts/velmo/ChildProcess.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <vector>

struct Outcome {
    int status = -1;    // the exit status; -1 when the program did not end in time
    std::string output; // standard output and standard error
};

class VelmoProgram {
public:
    // Reads the child's lines until stop says so, the output ends or the time is up.
    static void readLines(launcher::ChildProcess& child, std::chrono::milliseconds patience,
                          const std::function<bool(std::string_view)>& stop) {
        auto deadline = std::chrono::steady_clock::now() + patience;
        bool done = false;
        while (!done && child.outputDescriptor() >= 0 && std::chrono::steady_clock::now() < deadline) {
            pollfd output{child.outputDescriptor(), POLLIN, 0};
            ::poll(&output, 1, 50);
            child.readOutput([&](std::string_view line) { done = done || stop(line); });
        }
    }

    // Runs `velmo ARGUMENTS...` to its end; the output holds standard error too unless
    // errors are Inherited.
    static Outcome run(const std::vector<std::string>& arguments,
                       std::chrono::milliseconds patience = std::chrono::seconds(60),
                       launcher::ChildProcess::Errors errors = launcher::ChildProcess::Errors::Captured) {
        auto child = launcher::ChildProcess::start("velmo", VELMO_LAUNCHER, arguments,
                                                   {.errors = errors, .environment = {}});
        if (!child)
            return {};
        Outcome outcome;
        readLines(**child, patience, [&](std::string_view line) {
            outcome.output += std::string(line) + "\n";
            return false;
        });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!(*child)->hasExited() && std::chrono::steady_clock::now() < deadline)
            ::poll(nullptr, 0, 10);
        if ((*child)->hasExited() && WIFEXITED((*child)->waitStatus()))
            outcome.status = WEXITSTATUS((*child)->waitStatus());
        return outcome;
    }
};

class RunningDevice {
public:
    // The root is a folder of that name in a fresh temporary folder.
    explicit RunningDevice(const std::string& rootName = "device") : root_(folder_.path() / rootName) {}

    // Why the build cannot boot a device (a piece not built yet); empty when it can.
    static std::string missingPiece() {
        auto missing = device::BuildOutputs::inBuildFolder(VELMO_BUILD_DIR).firstMissing();
        return missing ? missing->string() + " is not built" : std::string();
    }

    const std::filesystem::path& root() const { return root_; }
    // The temporary folder that holds the root.
    const std::filesystem::path& base() const { return folder_.path(); }
    const std::string& address() const { return address_; }
    launcher::ChildProcess& launcher() { return *launcher_; }

    // Boots (`velmo run` with its options and these) and waits for the address line; false
    // when no address came. After interrupt() it boots the same root again. Without a
    // --port among the options the display takes a free port, so devices run side by side.
    // With Errors::Captured the launcher's messages come through lines() too.
    bool boot(const std::vector<std::string>& options = {},
              launcher::ChildProcess::Errors errors = launcher::ChildProcess::Errors::Inherited,
              std::chrono::milliseconds patience = std::chrono::seconds(90)) {
        std::vector<std::string> arguments{"run", "--root", root_.string()};
        if (std::find(options.begin(), options.end(), "--port") == options.end())
            arguments.insert(arguments.end(), {"--port", "0"});
        arguments.insert(arguments.end(), options.begin(), options.end());
        auto child = launcher::ChildProcess::start("velmo", VELMO_LAUNCHER, arguments,
                                                   {.errors = errors, .environment = {}});
        if (!child)
            return false;
        launcher_ = std::move(*child);
        address_.clear();
        lines_.clear();
        VelmoProgram::readLines(*launcher_, patience, [this](std::string_view line) {
            lines_.emplace_back(line);
            if (line.starts_with("http://127.0.0.1:"))
                address_ = line;
            return !address_.empty();
        });
        return !address_.empty();
    }

    // The display's port and token, from the address.
    int port() const { return std::stoi(address_.substr(address_.rfind(':') + 1)); }
    std::string token() const { return address_.substr(address_.find("token=") + 6); }

    // Reads the launcher's lines until one starts with `start` or the time is up.
    bool waitForLine(std::string_view start, std::chrono::milliseconds patience) {
        bool seen = false;
        VelmoProgram::readLines(*launcher_, patience, [&](std::string_view line) {
            lines_.emplace_back(line);
            return seen = line.starts_with(start);
        });
        return seen;
    }
    const std::vector<std::string>& lines() const { return lines_; }

    // The launcher's child that runs program, found through the kernel's list of children.
    std::optional<pid_t> host(const std::string& program) const {
        const std::string launcher = std::to_string(launcher_->pid());
        std::ifstream children("/proc/" + launcher + "/task/" + launcher + "/children");
        for (pid_t child; children >> child;) {
            std::ifstream commandLine("/proc/" + std::to_string(child) + "/cmdline");
            std::string name;
            std::getline(commandLine, name, '\0');
            if (name == program)
                return child;
        }
        return std::nullopt;
    }

    // `velmo ctl --root R ARGUMENTS...`
    Outcome ctl(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"ctl", "--root", root_.string()});
        return VelmoProgram::run(arguments);
    }

    // Ctrl-C, and the launcher's wait status once it has ended.
    std::optional<int> interrupt() {
        ::kill(launcher_->pid(), SIGINT);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!launcher_->hasExited()) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            ::poll(nullptr, 0, 20);
        }
        return launcher_->waitStatus();
    }

private:
    testsupport::TemporaryFolder folder_;
    std::filesystem::path root_;
    std::unique_ptr<launcher::ChildProcess> launcher_;
    std::string address_;
    std::vector<std::string> lines_;
};
