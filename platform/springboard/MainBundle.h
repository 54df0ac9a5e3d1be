#pragma once

// The bundle identifier of the process's main bundle: "com.apple.springboard" in the
// SpringBoard host, the Settings application's in the Settings host. Each host sets it
// once at start; code loaded into the process reads it to tell where it runs.

#include <optional>
#include <string>

namespace springboard {

class MainBundle {
public:
    static void setIdentifier(std::string identifier);
    // Nullopt until a host sets it.
    static std::optional<std::string> identifier();
};

} // namespace springboard
