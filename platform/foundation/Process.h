#pragma once

// Starting a program and waiting for it, as the restart of the device's user interface
// does with "/usr/bin/killall". The child gets exactly the given argument vector, no
// file actions, no spawn attributes and an empty environment; the caller's thread
// blocks until it has exited.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace foundation {

class Process {
public:
    // Runs the program at a device path, resolved in the device root, and records the
    // spawn. Returns the child's wait status (as waitpid gives it); a program that
    // cannot be started returns its error at once, with nothing awaited.
    static Result<int> spawn(std::string_view devicePath, const std::vector<std::string>& arguments);

    // The same for a path of this machine, with nothing recorded.
    static Result<int> spawnHost(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments);

    // How a child ended, from its wait status: "exit status 1", "signal 9".
    static std::string exitDescription(int waitStatus);

    // In a child between fork and exec (async-signal-safe): it ends with the parent, and takes
    // its signals unblocked, whatever the parent blocked. False when the parent has already
    // ended, and the child should exit at once.
    static bool prepareForkedChild(pid_t parent);

    // Without waiting: whether the child has ended, collecting its wait status when it
    // just did. One collected elsewhere already (ECHILD) has ended too.
    static bool reapIfExited(pid_t child, int& waitStatus);
};

} // namespace foundation
