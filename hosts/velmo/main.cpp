// The launcher of the simulated device.
//
//   velmo run [--root DIR] [--port N] [--language en|zh-Hans] [--preset-server FILE]
//   velmo ctl [--root DIR] COMMAND ...
//   velmo monitor [--root DIR]

#include "hosts/velmo/CtlCommand.h"
#include "hosts/velmo/MonitorCommand.h"
#include "hosts/velmo/RunCommand.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int usageStatus = 64;

void printUsage() {
    std::fprintf(stderr,
                 "usage: velmo run [--root DIR] [--port N] [--language en|zh-Hans] [--preset-server FILE]\n"
                 "       velmo ctl [--root DIR] COMMAND ...   (velmo ctl help)\n"
                 "       velmo monitor [--root DIR]\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        printUsage();
        return usageStatus;
    }
    std::string_view command = argv[1];
    std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "run")
        return launcher::RunCommand::main(arguments);
    if (command == "ctl")
        return launcher::CtlCommand::main(arguments);
    if (command == "monitor")
        return launcher::MonitorCommand::main(arguments);
    printUsage();
    return usageStatus;
}
