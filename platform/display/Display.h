#pragma once

// The display's main-thread side. After every run-loop turn that changed the screen it
// describes the key window and publishes the description to the feed; it performs the
// inputs, and serves images, shared files and uploads, which the HTTP threads ask for
// through the main queue. Create, use and destroy it on the main thread.

#include "platform/display/InputCommand.h"
#include "platform/display/ScreenDescription.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIDocumentPickerViewController.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace display {

class ScreenFeed;

class Display {
public:
    struct Options {
        // Changes the device's language; false when it cannot. None: not offered.
        std::function<bool(const std::string& language)> changeLanguage;
        // The device folder that receives uploaded documents.
        std::string uploadFolder = UIDocumentPickerViewController::importInbox;
    };
    struct File {
        std::string name;
        std::string contentType;
        std::string bytes;
    };

    // Descriptions kept for inputs made on a screen the page has not yet replaced.
    static constexpr std::size_t historyLength = 16;

    Display(ScreenFeed& feed, Options options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Describes and publishes the key window if it changed since the last description.
    void refresh();
    const ScreenDescription& current();

    // Shows a banner over the screen until another replaces it or none clears it.
    void setBanner(std::optional<ScreenDescription::Banner> banner);

    // Performs the input and refreshes; the result names the screen version after it.
    // Errors: Invalid (bad value, unknown id) and Refused (gone, covered, refused).
    foundation::Result<std::uint64_t> perform(const InputCommand& command);

    // An image the screen shows (or showed in a recent description).
    std::optional<File> image(std::uint64_t identifier);
    // A registered font's file, by the number the description gave it.
    std::optional<File> font(std::uint64_t identifier);
    // A file the share sheet on screen offers, by its download number.
    foundation::Result<File> download(std::size_t index);
    // Stores the bytes as a new file of the device and hands it to the document picker on
    // screen; the result is its device path. `suggestedName` only lends its extension.
    foundation::Result<std::string> upload(std::string_view suggestedName, std::string_view bytes);

private:
    void publish(ScreenDescription description);
    const ScreenDescription* madeOn(const InputCommand& command) const;

    ScreenFeed& feed_;
    Options options_;
    foundation::RunLoop::Id turnObserver_ = 0;
    std::deque<ScreenDescription> history_; // oldest first
    std::uint64_t seenChangeCount_ = 0;
    std::optional<ScreenDescription::Banner> banner_;
    bool bannerChanged_ = false;
    std::uint64_t nextVersion_ = 1;
    ImageCatalog images_;
};

} // namespace display
