#pragma once

// A process the launcher starts and supervises. It runs in a process group of its own,
// so a Ctrl-C in the terminal reaches only the launcher, which then stops it; it gets
// SIGTERM when the launcher dies, so no device process outlives its launcher. Its
// standard output comes back through a pipe, line by line; its standard error is the
// launcher's.

#include "platform/foundation/Result.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace launcher {

class ChildProcess {
public:
    enum class Errors { Inherited, Captured };
    struct Options {
        Errors errors = Errors::Inherited;
        // "NAME=VALUE" entries over the launcher's own environment.
        std::vector<std::string> environment;
        // A descriptor of the launcher's that the child gets as its descriptor 3 (the
        // display's listening socket); -1: none.
        int passedDescriptor = -1;
    };
    static constexpr int passedDescriptorNumber = 3;

    // arguments excludes the program's name, which is name.
    static foundation::Result<std::unique_ptr<ChildProcess>> start(std::string name,
                                                                   const std::filesystem::path& program,
                                                                   const std::vector<std::string>& arguments,
                                                                   Options options);
    static foundation::Result<std::unique_ptr<ChildProcess>>
    start(std::string name, const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        return start(std::move(name), program, arguments, Options());
    }
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }
    // -1 once the output has ended.
    int outputDescriptor() const { return output_; }

    // Reaps the child if it has exited; true once it has.
    bool hasExited();
    // How it ended ("exit status 1", "signal 9"), once it has; as waitpid gives it.
    std::string exitDescription() const;
    int waitStatus() const { return waitStatus_; }
    // SIGTERM, then SIGKILL when it has not ended within grace; waits for its end.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

    // Reads what the child wrote and hands on every complete line (without its end).
    void readOutput(const std::function<void(std::string_view line)>& onLine);

private:
    ChildProcess(std::string name, pid_t pid, int output)
        : name_(std::move(name)), pid_(pid), output_(output) {}
    void closeOutput();

    std::string name_;
    pid_t pid_;
    int output_;
    bool exited_ = false;
    int waitStatus_ = 0;
    std::string pendingOutput_;
};

} // namespace launcher
