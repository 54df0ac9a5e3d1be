/*
 * Starts the host program with its standard output on a pipe and collects what it prints. The
 * constructor spawns the process and puts the read end under watch on the main run loop, so the
 * collected text grows only while that loop runs, as it does inside waitForOutput. stop() ends the
 * process and yields its exit status, and the destructor calls it before giving up the watch and
 * the descriptor. If the pipe or the spawn fails, the object still exists but has no process, and
 * stop() returns -1.
 */
#pragma once

// A real SpringBoard host process for a test: started on a device root and a bus, told
// which modules it may load as the launcher tells it, its output read through the main
// run loop, ended with SIGTERM.

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TrustedCode.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class SpringBoardHost {
public:
    SpringBoardHost(const std::filesystem::path& root, const std::string& busAddress,
                    const foundation::TrustedCode& trusted) {
        int pipe[2];
        // Both ends close on exec, so the host keeps only the copy that adddup2 places on its
        // standard output.
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        std::string program = SPRINGBOARD_HOST_PATH;
        std::string rootArgument = root.string();
        std::string address = busAddress;
        char* arguments[] = {program.data(),      const_cast<char*>("--root"),
                             rootArgument.data(), const_cast<char*>("--bus"),
                             address.data(),      nullptr};
        std::vector<std::string> environment{std::string(foundation::TrustedCode::environmentVariable) + "=" +
                                             trusted.environmentValue()};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            // The inherited value is left out so that the host sees only the entry made from
            // trusted.
            if (!std::string_view(*entry).starts_with(foundation::TrustedCode::environmentVariable))
                environment.emplace_back(*entry);
        }
        // The pointers are taken once environment has stopped growing, since a reallocation would
        // leave them dangling.
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, envp.data()) != 0)
            pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        output_ = pipe[0];
        watch_ =
            foundation::RunLoop::main().watchDescriptor(output_, POLLIN, [this](short) { readOutput(); });
    }

    ~SpringBoardHost() {
        stop();
        foundation::RunLoop::main().unwatch(watch_);
        ::close(output_);
    }

    // A copy would signal the same process and close the same descriptor a second time.
    SpringBoardHost(const SpringBoardHost&) = delete;
    SpringBoardHost& operator=(const SpringBoardHost&) = delete;

    // Runs the main loop until the host has printed text.
    bool waitForOutput(const std::string& text) {
        using namespace std::chrono_literals;
        return foundation::RunLoop::main().runUntil([&] { return output().find(text) != std::string::npos; },
                                                    20s);
    }

    const std::string& output() const { return text_; }

    // SIGTERM, then the exit status; -1 when it did not exit normally.
    int stop() {
        // Makes a second call do nothing, as when the destructor follows an explicit stop(). It
        // also keeps kill from getting 0 or -1, which address whole groups of processes.
        if (pid_ <= 0)
            return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    void readOutput() {
        char buffer[4096];
        ssize_t count = ::read(output_, buffer, sizeof buffer);
        // A count of zero means the write end is closed. The watch is then dropped, because a
        // closed pipe would keep waking the loop.
        if (count > 0)
            text_.append(buffer, static_cast<std::size_t>(count));
        else
            foundation::RunLoop::main().unwatch(watch_);
    }

    pid_t pid_ = -1;
    int output_ = -1;
    foundation::RunLoop::Id watch_ = 0;
    std::string text_;
};
