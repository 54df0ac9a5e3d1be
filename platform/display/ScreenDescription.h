#pragma once

// The key window as the page shows it, after one run-loop turn: status bar, navigation
// bar, the top controller's content, and what covers it (alerts, action sheets, the share
// sheet, the document picker, sheets, modal dialogs), as JSON, and a banner over all of
// it while one shows. Every element a person can act on has an id that the description's
// targets resolve; the screen and each layer carry their "screenId", and "top" names
// the one on top.

#include "platform/display/ScreenTargets.h"
#include "platform/display/ViewDescriber.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class UIWindow;

namespace display {

class ScreenDescription {
public:
    // A notification banner at the top of the phone, drawn over everything else.
    struct Banner {
        std::string title;
        std::string message;
    };

    // A description of a window that has no root controller yet is an empty screen.
    static ScreenDescription describe(UIWindow& window, std::uint64_t version);
    // What the page shows while the process has no key window.
    static ScreenDescription blank(std::uint64_t version);
    // Gives the description another version number (in its JSON too).
    void renumber(std::uint64_t version);
    // Adds "banner": {"title", "message"} to the description.
    void showBanner(const Banner& banner);

    std::uint64_t version() const { return version_; }
    // The number of the screen on top (ScreenIdentities): the last layer's, else the
    // screen's own; 0 when nothing shows.
    std::uint64_t top() const { return top_; }
    const nlohmann::json& json() const { return json_; }
    const ScreenTargets& targets() const { return targets_; }
    const ImageCatalog& images() const { return images_; }
    // The device paths of the files the share sheet offers, by download number.
    const std::vector<std::string>& downloads() const { return downloads_; }

private:
    class Builder;

    std::uint64_t version_ = 0;
    std::uint64_t top_ = 0;
    nlohmann::json json_;
    ScreenTargets targets_;
    ImageCatalog images_;
    std::vector<std::string> downloads_;
};

} // namespace display
