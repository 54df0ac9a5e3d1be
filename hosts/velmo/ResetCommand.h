#pragma once

// `velmo reset [--root DIR] [--keep-apps]`: the stopped device back to a new one
// (device::devicereset); refused while a `velmo run` uses the root.

#include <string>
#include <vector>

namespace launcher::resetcommand {

int main(const std::vector<std::string>& arguments);

} // namespace launcher::resetcommand
