#pragma once

// `velmo run [--root DIR] [--port N] [--language en|zh-Hans] [--preset-server FILE] [--bundle DIR]...`:
// boots the device in the root (made and installed on first use, this build's modules
// and stand-in programs installed afresh on every boot), prints the display's address
// with its per-boot token on a line of its own, and supervises the device until Ctrl-C.
// With --language the device shows that language from then on, across respring and boots
// (its global preferences keep it). With --preset-server it also serves FILE as the
// preset server on 127.0.0.1.
//
// The display's port is bound here, once, and held until the launcher exits: --port N
// (0: one the kernel picks), else the first free port from 8370 on, outside the
// kernel's ephemeral range. When the launcher gives up on the device, the address
// answers "stopped" with the reason for a while before the launcher exits.

#include <string>
#include <vector>

namespace launcher::runcommand {

int main(const std::vector<std::string>& arguments);

} // namespace launcher::runcommand
