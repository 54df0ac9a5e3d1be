#pragma once

// `velmo monitor [--root DIR]`: joins the running device's bus and prints every Darwin
// and distributed notification and every messaging-centre message, one line each:
//
//   darwin NAME
//   distributed NAME [object=OBJECT] {user info as JSON}
//   message CENTRE NAME {user info as JSON}

#include <string>
#include <vector>

namespace launcher {

class MonitorCommand {
public:
    static int main(const std::vector<std::string>& arguments);
};

} // namespace launcher
