/*
 * Reads the command line as pairs of option and value, starting from the default device root and
 * no bus address; a repeated --root or --bus keeps its last value.
 */
#include "hosts/common/HostOptions.h"

#include "platform/foundation/DeviceRoot.h"

std::optional<HostOptions> HostOptions::parse(int argc, char** argv, const OtherOption& takeOther) {
    HostOptions options{foundation::DeviceRoot::defaultFolder(), std::nullopt};
    for (int index = 1; index < argc; index += 2) {
        std::string_view option = argv[index];
        // Checked before the name, so even a known option fails when it comes last without a
        // value.
        if (index + 1 >= argc)
            return std::nullopt;
        std::string_view value = argv[index + 1];
        if (option == "--root")
            options.root = value;
        else if (option == "--bus")
            options.busAddress = std::string(value);
        else if (!takeOther || !takeOther(option, value))
            return std::nullopt;
    }
    return options;
}
