#pragma once

// `velmo run [--root DIR] [--port N] [--language en|zh-Hans] [--preset-server FILE]`:
// boots the device in the root (made and installed on first use, this build's modules
// and stand-in programs installed afresh on every boot), prints the display's address
// with its per-boot token on a line of its own, and supervises the device until Ctrl-C.
// With --language the device shows that language from then on, across respring and boots
// (its global preferences keep it). With --preset-server it also serves FILE as the
// preset server on 127.0.0.1.

#include <string>
#include <vector>

namespace launcher {

class RunCommand {
public:
    static int main(const std::vector<std::string>& arguments);
};

} // namespace launcher
