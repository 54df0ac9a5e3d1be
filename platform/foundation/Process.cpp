/*
 * Starts programs, waits for them and tells how they ended. spawn() and spawnHost() share two
 * steps: startChild() yields a process id, and waitForExit() blocks on it and collects the wait
 * status, so that the ended child does not stay behind as a zombie.
 */
#include "platform/foundation/Process.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/Recorder.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace foundation {

namespace {

// Waits for the child to exit. Options are 0: Linux's waitpid rejects WEXITED, which
// belongs to waitid.
Result<int> waitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) == -1) {
        // A handled signal can interrupt the wait while the child still runs, so EINTR alone is
        // tried again.
        if (errno != EINTR)
            return Error{Error::Kind::Io, std::string("waitpid: ") + std::strerror(errno)};
    }
    return status;
}

// Starts the child; a failure is reported by posix_spawn itself, before anything runs.
Result<pid_t> startChild(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return Error{Error::Kind::Invalid, "a program needs at least its name as first argument"};
    // argv only points into the strings of arguments, which must stay unchanged until posix_spawn
    // returns; a null pointer marks its end.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char* environment[] = {nullptr};

    pid_t child = 0;
    // posix_spawn returns the error number itself instead of setting errno.
    if (int failure = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environment))
        return Error{failure == ENOENT ? Error::Kind::Missing : Error::Kind::Io,
                     program.string() + ": " + std::strerror(failure)};
    return child;
}

Array argumentArray(const std::vector<std::string>& arguments) {
    Array array;
    for (const std::string& argument : arguments)
        array.append(argument);
    return array;
}

} // namespace

Result<int> Process::spawn(std::string_view devicePath, const std::vector<std::string>& arguments) {
    auto program = DeviceRoot::resolve(devicePath);
    // An unresolved path becomes an error result rather than an early return, so that the failed
    // attempt is recorded too.
    auto child = program ? startChild(*program, arguments)
                         : Result<pid_t>(Error{Error::Kind::Invalid, "not an absolute device path"});
    // Recorded before the wait: the child may be the restart that ends this process.
    Recorder::shared().record(Recorder::kindProcessSpawned, std::string(devicePath),
                              Dictionary{{"arguments", argumentArray(arguments)}, {"spawned", child.ok()}});
    if (!child)
        return child.error();
    return waitForExit(*child);
}

Result<int> Process::spawnHost(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments) {
    auto child = startChild(program, arguments);
    if (!child)
        return child.error();
    return waitForExit(*child);
}

bool Process::prepareForkedChild(pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Checked after prctl, not before: a parent that ended earlier sends no signal any more, but
    // the changed parent id shows it. The caller must take parent before the fork.
    if (::getppid() != parent)
        return false;
    // The signal mask is inherited through fork and survives exec.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    return true;
}

bool Process::reapIfExited(pid_t child, int& waitStatus) {
    // 0 means still running. With ECHILD no status is collected, so waitStatus tells nothing about
    // the child.
    const pid_t result = ::waitpid(child, &waitStatus, WNOHANG);
    return result == child || (result < 0 && errno == ECHILD);
}

std::string Process::exitDescription(int waitStatus) {
    // Takes the raw status, not an exit code: on Linux 256 gives "exit status 1".
    if (WIFSIGNALED(waitStatus))
        return "signal " + std::to_string(WTERMSIG(waitStatus));
    return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
}

} // namespace foundation
