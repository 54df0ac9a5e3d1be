// Lays out a device root for the browser benchmark before `velmo run` boots it: the
// generated apps, the heavy main preference file unless asked for none (--rules 0), the
// filter list's first-visit reminder declined, and a file to import. Usage:
//   velmo-bench-device ROOT [--apps N] [--rules N] [--import FILE RULES]

#include "bench/support/GeneratedDevice.h"
#include "bench/support/MainPreferenceFile.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The defaults apply when an option is not given. importRules has a meaning only together with
// importFile.
struct Options {
    std::string root;
    std::size_t apps = GeneratedDevice::defaultAppCount;
    std::size_t rules = bench::MainPreferenceFile::ruleCount;
    std::optional<std::string> importFile;
    std::size_t importRules = 0;
};

// Gives nullopt for a missing root, a second positional argument, an unknown option or an option
// without its value; main then prints the usage and exits with 2.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int index = 1; index < argc; ++index) {
        std::string_view argument = argv[index];
        // Steps index onto the option's value, so the loop does not read it again as an argument.
        // At the end of the line it returns null, the option's branch fails, and the leading "--"
        // leads to nullopt.
        auto next = [&]() -> const char* { return index + 1 < argc ? argv[++index] : nullptr; };
        const char* value = nullptr;
        if (argument == "--apps" && (value = next()))
            options.apps = std::strtoul(value, nullptr, 10);
        else if (argument == "--rules" && (value = next()))
            options.rules = std::strtoul(value, nullptr, 10);
        else if (argument == "--import" && (value = next()) && index + 1 < argc) {
            // The condition has already checked that a second value follows, so stepping once more
            // stays within argv.
            options.importFile = value;
            options.importRules = std::strtoul(argv[++index], nullptr, 10);
        } else if (options.root.empty() && !argument.starts_with("--"))
            options.root = argument;
        else
            return std::nullopt;
    }
    return options.root.empty() ? std::nullopt : std::optional(options);
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: velmo-bench-device ROOT [--apps N] [--rules N] [--import FILE RULES]\n");
        return 2;
    }
    if (!GeneratedDevice::installApps(options->root, options->apps)) {
        std::fprintf(stderr, "velmo-bench-device: cannot lay out %s\n", options->root.c_str());
        return 1;
    }
    // installApps is given the root, but the preference paths below do not name it, so it has to
    // be set before they are written.
    foundation::DeviceRoot::setCurrent(options->root);
    if (!foundation::PropertyListFile::write("/var/mobile/Library/Preferences/lan.kavor.velmo.base.plist",
                                             {{"NotificationAlert", true}}))
        return 1;
    if (options->rules > 0 &&
        !foundation::PropertyListFile::write("/var/mobile/Library/Preferences/lan.kavor.velmo.prefs.plist",
                                             bench::MainPreferenceFile::generate(options->rules)))
        return 1;
    // This path comes from the command line, not from the device's layout, and so goes through
    // writeHost. Its rule count is independent of --rules.
    if (options->importFile &&
        !foundation::PropertyListFile::writeHost(*options->importFile,
                                                 bench::MainPreferenceFile::generate(options->importRules)))
        return 1;
    return 0;
}
