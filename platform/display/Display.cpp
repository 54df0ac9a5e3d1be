/*
 * Keeps the published picture of the key window up to date and carries out what the page asks of
 * it. A run-loop observer calls refresh, which describes the window, compares the result with the
 * newest entry of the history and publishes only a visible change under a new version. Inputs,
 * downloads and uploads go through current, so they work on a fresh description. The constructor's
 * own refresh fills the history, and the other methods count on it never being empty again.
 */
#include "platform/display/Display.h"

#include "platform/display/FontCatalog.h"
#include "platform/display/JsonText.h"
#include "platform/display/ScreenFeed.h"
#include "platform/display/ScreenInput.h"
#include "platform/foundation/Assert.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/FileSystem.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDocumentPickerViewController.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"

#include <cstdio>
#include <random>
#include <regex>

using foundation::Error;
using foundation::Result;

namespace display {

namespace {

// A shared file larger than this is not offered for download.
constexpr std::size_t downloadLimit = 64 << 20;

// A font file larger than this is not served.
constexpr std::size_t fontLimit = 32 << 20;

// The media type of a font file, by its extension.
std::string fontType(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    if (extension == ".otf" || extension == ".OTF") {
        return "font/otf";
    }
    // Any other extension, and none at all, falls through to TrueType.
    if (extension == ".ttc" || extension == ".TTC") {
        return "font/collection";
    }
    return "font/ttf";
}

// Two descriptions show the same screen when everything but their version agrees.
bool sameScreen(const nlohmann::json& left, const nlohmann::json& right) {
    // The description is taken by value, so erasing the version leaves the caller's JSON
    // untouched.
    auto withoutVersion = [](nlohmann::json description) {
        description.erase("version");
        return description;
    };
    return withoutVersion(left) == withoutVersion(right);
}

// Makes a random file name that borrows only the extension of the suggested one. The greedy match
// takes the part after the last dot: "notes.tar.gz" gives "upload-", 16 hex digits and ".gz". An
// ending with other characters or more than ten of them is dropped.
std::string uploadName(std::string_view suggestedName) {
    std::random_device random;
    char name[40];
    std::snprintf(name, sizeof name, "upload-%08x%08x", random(), random());
    static const std::regex extension(".*\\.([A-Za-z0-9]{1,10})");
    std::match_results<std::string_view::const_iterator> match;
    if (std::regex_match(suggestedName.begin(), suggestedName.end(), match, extension)) {
        return std::string(name) + "." + match[1].str();
    }
    return name;
}

} // namespace

Display::Display(ScreenFeed& feed, Options options) : feed_(feed), options_(std::move(options)) {
    VELMO_ASSERT_MAIN_THREAD();
    // The observer captures this, so the destructor has to remove it before the object goes.
    turnObserver_ = foundation::RunLoop::main().addTurnObserver([this] { refresh(); });
    refresh();
}

Display::~Display() {
    VELMO_ASSERT_MAIN_THREAD();
    foundation::RunLoop::main().removeTurnObserver(turnObserver_);
}

void Display::refresh() {
    VELMO_ASSERT_MAIN_THREAD();
    // A banner is not part of any window and does not move the change count, hence its own flag.
    // The empty history forces the first description.
    if (!history_.empty() && UIWindow::changeCount() == seenChangeCount_ && !bannerChanged_) {
        return;
    }
    const auto window = UIApplication::sharedApplication().keyWindow();
    // The description is made under the newest version, so that when the screen turns out to be
    // the same it can take that entry's place under the number the page already knows. Only a real
    // change is renumbered below.
    const std::uint64_t version = history_.empty() ? nextVersion_ : history_.back().version();
    ScreenDescription description =
        window ? ScreenDescription::describe(*window, version) : ScreenDescription::blank(version);
    // Describing lays the tables out, which counts as a change of its own.
    seenChangeCount_ = UIWindow::changeCount();
    if (banner_) {
        description.showBanner(*banner_);
    }
    bannerChanged_ = false;
    for (const auto& [identifier, image] : description.images()) {
        images_[identifier] = image;
    }
    // The catalogue holds images weakly; entries whose image is gone are dropped here so that it
    // does not grow for ever.
    std::erase_if(images_, [](const auto& entry) { return entry.second.expired(); });
    if (!history_.empty() && sameScreen(history_.back().json(), description.json())) {
        // Nothing the page shows changed; the new targets replace the old ones quietly.
        history_.back() = std::move(description);
        return;
    }
    // Versions start at 1 and rise by one with each published screen, so a number names one
    // published picture only.
    description.renumber(nextVersion_++);
    publish(std::move(description));
}

void Display::publish(ScreenDescription description) {
    feed_.publishScreen(description.version(), jsonText(description.json()));
    history_.push_back(std::move(description));
    // With 16 entries kept, publishing version 17 drops version 1, and an input made on version 1
    // is then refused.
    while (history_.size() > historyLength) {
        history_.pop_front();
    }
}

void Display::setBanner(std::optional<ScreenDescription::Banner> banner) {
    banner_ = std::move(banner);
    bannerChanged_ = true;
    refresh();
}

const ScreenDescription& Display::current() {
    refresh();
    return history_.back();
}

const ScreenDescription* Display::madeOn(const InputCommand& command) const {
    // An input that names no screen is taken as made on the newest one.
    if (!command.screen) {
        return &history_.back();
    }
    for (const auto& description : history_) {
        if (description.version() == *command.screen) {
            return &description;
        }
    }
    return nullptr;
}

Result<std::uint64_t> Display::perform(const InputCommand& command) {
    VELMO_ASSERT_MAIN_THREAD();
    // The refresh comes first, so the input is checked against the screen as it is now as well as
    // the one it was made on.
    const ScreenDescription& now = current();
    const ScreenDescription* made = madeOn(command);
    if (made == nullptr) {
        return Error{Error::Kind::Refused, "the screen the input was made on has long changed"};
    }
    const auto window = UIApplication::sharedApplication().keyWindow();
    if (!window) {
        return Error{Error::Kind::Refused, "there is no screen"};
    }
    const ScreenInput::Environment environment{*window, options_.changeLanguage};
    if (auto result = ScreenInput::perform(command, *made, now, environment); !result) {
        return result.error();
    }
    // Describes again to catch what the input changed. When nothing visible changed, the version
    // returned is the same as before.
    return current().version();
}

std::optional<Display::File> Display::image(std::uint64_t identifier) {
    refresh();
    const auto found = images_.find(identifier);
    // The image may have gone since it was described, so the weak pointer is locked before use; an
    // image without a media type is not served either.
    const auto image = found == images_.end() ? nullptr : found->second.lock();
    if (!image || image->mimeType().empty()) {
        return std::nullopt;
    }
    const auto& bytes = image->encodedData();
    return File{{}, image->mimeType(), std::string(bytes.begin(), bytes.end())};
}

std::optional<Display::File> Display::font(std::uint64_t identifier) {
    const auto path = FontCatalog::fileOf(identifier);
    if (!path) {
        return std::nullopt;
    }
    auto bytes = foundation::FileSystem::read(*path, fontLimit);
    if (!bytes) {
        return std::nullopt;
    }
    return File{path->filename().string(), fontType(*path), std::move(*bytes)};
}

Result<Display::File> Display::download(std::size_t index) {
    const auto& downloads = current().downloads();
    // The number counts into the share sheet's list as it is on screen now, so it can be out of
    // range once another sheet has opened or the sheet has closed.
    if (index >= downloads.size()) {
        return Error{Error::Kind::Missing, "the share sheet offers no such file"};
    }
    const std::string& devicePath = downloads[index];
    const auto path = foundation::DeviceRoot::resolve(devicePath);
    if (!path) {
        return Error{Error::Kind::Missing, "the shared file is not a device path"};
    }
    auto bytes = foundation::FileSystem::read(*path, downloadLimit);
    if (!bytes) {
        return bytes.error();
    }
    // For "/var/a/b.txt" this gives "b.txt". Without a slash, npos + 1 wraps to 0 and the whole
    // text is the name.
    const auto slash = devicePath.find_last_of('/');
    return File{devicePath.substr(slash + 1), "application/octet-stream", std::move(*bytes)};
}

Result<std::string> Display::upload(std::string_view suggestedName, std::string_view bytes) {
    const ScreenDescription& now = current();
    // The picker is looked up before anything is written, so an upload that nobody waits for
    // leaves no file behind.
    const auto id = now.targets().firstOfKind(ScreenTarget::Kind::DocumentPicker);
    const auto picker = id ? std::dynamic_pointer_cast<UIDocumentPickerViewController>(
                                 now.targets().find(*id)->controller.lock())
                           : nullptr;
    if (!picker) {
        return Error{Error::Kind::Refused, "no document picker is open"};
    }
    const std::string devicePath = options_.uploadFolder + "/" + uploadName(suggestedName);
    const auto path = foundation::DeviceRoot::resolve(devicePath);
    if (!path) {
        return Error{Error::Kind::Invalid, "the upload folder is not a device path"};
    }
    if (auto written = foundation::FileSystem::writeAtomically(*path, bytes); !written) {
        return written.error();
    }
    // The file must be in place before the picker hears of it, since whoever asked for the
    // document may open it at once.
    picker->userPickDocuments({"file://" + devicePath});
    refresh();
    return devicePath;
}

} // namespace display
