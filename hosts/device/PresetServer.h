#pragma once

// The stand-in preset server: plain HTTP on 127.0.0.1, serving one file at
// "/lan.kavor.velmo.prefs.plist", read afresh for every request (so a test or a person
// can change it while the device runs). Everything else is 404, and so is the path while
// the file is missing. The port is held exclusively: one another server listens on is
// refused, never shared. Start and destroy it on one thread; it serves on its own.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace device {

class PresetServer {
public:
    static constexpr const char* presetPath = "/lan.kavor.velmo.prefs.plist";
    // The port the settings expect; binding it may need privileges.
    static constexpr int presetPort = 88;
    // The largest file served, the URL loader's cap.
    static constexpr std::size_t maximumFileSize = 16 * 1024 * 1024;

    // port 0: any free port.
    static foundation::Result<std::unique_ptr<PresetServer>> start(std::filesystem::path file,
                                                                   int port = presetPort);
    ~PresetServer();
    PresetServer(const PresetServer&) = delete;
    PresetServer& operator=(const PresetServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT/lan.kavor.velmo.prefs.plist"
    std::string address() const;

private:
    struct Implementation;
    explicit PresetServer(std::unique_ptr<Implementation> implementation);

    std::unique_ptr<Implementation> implementation_;
};

} // namespace device
