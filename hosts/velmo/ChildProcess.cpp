/*
 * Starts a program with its output on a pipe, hands that output on line by line, and ends the
 * process on request or on destruction. start() prepares everything, forks and returns an object
 * that owns the process id and the read end of the pipe. The owner then calls readOutput() and
 * hasExited() repeatedly; neither waits for the child. stop() does wait, first politely and then
 * by force. exited_ guards the process id: once the child is reaped, the id is neither signalled
 * nor waited for again.
 */
#include "hosts/velmo/ChildProcess.h"

#include "platform/foundation/Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace launcher {

using foundation::Error;

namespace {

// More than a line of any host, so reading never splits a burst needlessly.
constexpr std::size_t readChunkBytes = 4096;
// How long stop() sleeps between checks, and so about how late it may notice an exit.
constexpr auto stopPollInterval = std::chrono::milliseconds(10);

// The launcher's environment with the given entries added, an entry of the same name
// replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& entries) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view inherited = *entry;
        // The name keeps its "=", so an added "PATHS=x" does not replace an inherited "PATH=/bin":
        // it does not start with "PATH=".
        std::string_view name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = std::any_of(entries.begin(), entries.end(),
                                    [name](const std::string& added) { return added.starts_with(name); });
        if (!replaced)
            environment.emplace_back(inherited);
    }
    environment.insert(environment.end(), entries.begin(), entries.end());
    return environment;
}

// The pointers lead into the given strings, so the vector must stay alive and unchanged until
// exec. The closing null is how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// Success means only that the fork worked. If the program cannot be executed, the child exits with
// 127, which the caller learns later through hasExited() and exitDescription().
foundation::Result<std::unique_ptr<ChildProcess>>
ChildProcess::start(std::string name, const std::filesystem::path& program,
                    const std::vector<std::string>& arguments, Options options) {
    // Everything the child needs is made before fork: after it, only exec.
    std::vector<std::string> argumentVector{name};
    argumentVector.insert(argumentVector.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(argumentVector);
    std::vector<std::string> environmentVector = environmentWith(options.environment);
    std::vector<char*> envp = pointersTo(environmentVector);

    // Both ends close on exec, so programs started later do not inherit them; a stray write end
    // would delay the end of file that readOutput() waits for. The child keeps only the copies
    // made by dup2, and the parent closes its own write end after the fork.
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return Error{Error::Kind::Io, std::string("cannot create a pipe: ") + std::strerror(errno)};
    // Taken before the fork, since in the child getpid() would give the child's own id.
    pid_t parent = ::getpid();
    pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::setpgid(0, 0);
        if (!foundation::Process::prepareForkedChild(parent))
            ::_exit(127);
        ::dup2(output[1], STDOUT_FILENO);
        if (options.errors == Errors::Captured)
            ::dup2(output[1], STDERR_FILENO);
        // dup2 makes a copy that survives exec; a descriptor already at its place only
        // loses its close-on-exec flag.
        if (options.passedDescriptor == passedDescriptorNumber)
            ::fcntl(passedDescriptorNumber, F_SETFD, 0);
        else if (options.passedDescriptor >= 0)
            ::dup2(options.passedDescriptor, passedDescriptorNumber);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(output[1]);
    if (child < 0) {
        ::close(output[0]);
        return Error{Error::Kind::Io, "cannot start " + program.string() + ": " + std::strerror(errno)};
    }
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    // The object now owns the process and the descriptor; the read end is non-blocking, which
    // readOutput() relies on to return when nothing is waiting.
    return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(name), child, output[0]));
}

// May block for the default grace period and, after a kill, until the child is reaped.
ChildProcess::~ChildProcess() {
    stop();
    closeOutput();
}

// The status can be collected only once, and afterwards the system may give the id to another
// process, so the answer is remembered and the id is not asked about again.
bool ChildProcess::hasExited() {
    if (exited_)
        return true;
    exited_ = foundation::Process::reapIfExited(pid_, waitStatus_);
    return exited_;
}

// Meaningful only after hasExited() has returned true or stop() has returned, as those fill in
// waitStatus_.
std::string ChildProcess::exitDescription() const {
    return foundation::Process::exitDescription(waitStatus_);
}

// Does nothing for a child that has already exited. With a grace of 50 ms the child is checked
// about five times before it is killed; with zero it is killed at the first check that finds it
// running.
void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (hasExited())
        return;
    ::kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + grace;
    while (!hasExited()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            // SIGKILL cannot be caught, so a blocking wait is enough here; it is repeated only
            // when a signal interrupts it.
            while (::waitpid(pid_, &waitStatus_, 0) < 0 && errno == EINTR) {
            }
            exited_ = true;
            return;
        }
        std::this_thread::sleep_for(stopPollInterval);
    }
}

// Takes in all that is waiting, then passes on the complete lines without their newline. If
// "ready\nload" arrives, "ready" is delivered and "load" waits in pendingOutput_ for the rest. The
// view given to onLine points into that buffer and is valid only during the call.
void ChildProcess::readOutput(const std::function<void(std::string_view line)>& onLine) {
    char buffer[readChunkBytes];
    while (output_ >= 0) {
        ssize_t count = ::read(output_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            break;
        // Zero is the end of the output; any other error is treated the same way, so a broken
        // descriptor is not read again.
        if (count <= 0) {
            closeOutput();
            break;
        }
        pendingOutput_.append(buffer, static_cast<std::size_t>(count));
    }
    std::size_t start = 0;
    for (std::size_t end; (end = pendingOutput_.find('\n', start)) != std::string::npos; start = end + 1)
        onLine(std::string_view(pendingOutput_).substr(start, end - start));
    pendingOutput_.erase(0, start);
    // Once the output has ended no newline can follow, so an unfinished last line is delivered as
    // it is. Clearing it keeps later calls from delivering it twice.
    if (output_ < 0 && !pendingOutput_.empty()) {
        onLine(pendingOutput_);
        pendingOutput_.clear();
    }
}

void ChildProcess::closeOutput() {
    if (output_ >= 0)
        ::close(output_);
    // The -1 marks the output as ended for readOutput() and makes a second call harmless.
    output_ = -1;
}

} // namespace launcher
