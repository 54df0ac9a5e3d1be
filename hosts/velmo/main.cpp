// The launcher of the simulated device; `velmo --help` lists its commands.

#include "hosts/velmo/CtlCommand.h"
#include "hosts/velmo/DefaultsCommand.h"
#include "hosts/velmo/MonitorCommand.h"
#include "hosts/velmo/ResetCommand.h"
#include "hosts/velmo/RunCommand.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The exit status for a missing or unknown command; asking for help exits with 0 instead.
constexpr int usageStatus = 64;

// One command of the launcher. Its main receives only the arguments after the command's name, and
// its return value becomes the exit status of the process.
struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
    int (*main)(const std::vector<std::string>& arguments);
};

// Both the dispatch in main and the usage text read this table, so an entry added here can be run
// and is listed at once, in this order.
constexpr Command commands[] = {
    {"run",
     "velmo run [--root DIR] [--port N] [--language en|zh-Hans] [--preset-server FILE] [--bundle DIR]...",
     "boot the device and print the display's address; Ctrl-C stops it; --bundle installs another\n"
     "      preference bundle made of specifier files, string tables and pictures",
     launcher::runcommand::main},
    {"ctl", "velmo ctl [--root DIR] COMMAND ...", "drive the running device's screen (velmo ctl help)",
     launcher::ctlcommand::main},
    {"monitor", "velmo monitor [--root DIR] [--kind KIND]... [--json] [--history]",
     "print every event of the running device as it happens (with --history, the journal's first)",
     launcher::monitorcommand::main},
    {"defaults", "velmo defaults [--root DIR] domains|read|read-type|write|delete ...",
     "read and change the device's preference domains, as defaults does", launcher::defaultscommand::main},
    {"reset", "velmo reset [--root DIR] [--keep-apps]",
     "make the stopped device like new (with --keep-apps, its apps stay)", launcher::resetcommand::main},
};

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake.
void printCommands(std::FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const Command& command : commands)
        std::fprintf(out, "  %s\n      %s\n", command.synopsis, command.summary);
    std::fprintf(out, "  velmo --help\n      this list\n"
                      "The device root is --root DIR, else $VELMO_ROOT, else $XDG_DATA_HOME/velmo/device.\n");
}

} // namespace

int main(int argc, char** argv) {
    std::string_view name = argc >= 2 ? argv[1] : "";
    if (name == "--help" || name == "-h" || name == "help") {
        printCommands(stdout);
        return 0;
    }
    // Both ends are inside argv for any count: with argc 4 the vector holds argv[2] and argv[3],
    // and with argc 1 the range starts at its own end and is empty.
    std::vector<std::string> arguments(argv + (argc >= 2 ? 2 : argc), argv + argc);
    for (const Command& command : commands) {
        if (name == command.name)
            return command.main(arguments);
    }
    // Without a command there is no name to complain about, so only the list is printed.
    if (!name.empty())
        std::fprintf(stderr, "velmo: no command %.*s\n", static_cast<int>(name.size()), name.data());
    printCommands(stderr);
    return usageStatus;
}
