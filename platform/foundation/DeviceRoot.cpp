#include "platform/foundation/DeviceRoot.h"

#include "platform/foundation/FolderHandle.h"
#include "platform/foundation/MutexLocker.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace foundation {

namespace fs = std::filesystem;

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int maxLinksFollowed = 40;
// Leaves room for "<domain>.plist.unreadable" within a file name's 255 bytes.
constexpr std::size_t maxDomainLength = 200;

constexpr std::string_view userLinkName = "User";
constexpr std::string_view userLinkTarget = "/var/mobile";

struct CurrentFolder {
    Mutex mutex;
    fs::path folder VELMO_GUARDED_BY(mutex);
};

CurrentFolder& currentFolder() {
    static CurrentFolder current;
    return current;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path homeFolder() {
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return ".";
}

// The components of a path, without empty ones and ".".
std::vector<std::string> componentsOf(std::string_view path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string_view component = path.substr(start, end - start);
        if (!component.empty() && component != ".")
            components.emplace_back(component);
        start = end + 1;
    }
    return components;
}

fs::path joined(const fs::path& root, const std::vector<std::string>& components) {
    fs::path path = root;
    for (const std::string& component : components)
        path /= component;
    return path;
}

// The target of a link at `path`, or nullopt when `path` is not a link. A missing
// "/User" counts as its standard link, so a root made by hand still works.
std::optional<std::string> linkTarget(const fs::path& path, bool isUserLinkPosition) {
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) {
        // Reading a link needs no more permission than the status did: a failure here
        // means the link went away meanwhile, so it counts as a missing component.
        fs::path target = fs::read_symlink(path, error);
        return error ? std::nullopt : std::optional<std::string>(target.string());
    }
    if (isUserLinkPosition && !fs::exists(status))
        return std::string(userLinkTarget);
    return std::nullopt;
}

// Walks the path one component at a time, as the kernel would with the root as "/":
// a link's target replaces the link, an absolute target restarts at the root, and
// ".." never pops past the root. Components that do not exist are taken as written.
std::optional<std::vector<std::string>> resolveUnder(const fs::path& root, std::string_view devicePath) {
    if (devicePath.empty() || devicePath.front() != '/')
        return std::nullopt;
    std::vector<std::string> components = componentsOf(devicePath);
    std::deque<std::string> pending(components.begin(), components.end());
    std::vector<std::string> resolved;
    int linksFollowed = 0;
    while (!pending.empty()) {
        std::string component = std::move(pending.front());
        pending.pop_front();
        if (component == "..") {
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        resolved.push_back(component);
        bool isUserLinkPosition = resolved.size() == 1 && component == userLinkName;
        std::optional<std::string> target = linkTarget(joined(root, resolved), isUserLinkPosition);
        if (!target)
            continue;
        if (++linksFollowed > maxLinksFollowed)
            return std::nullopt;
        resolved.pop_back();
        if (!target->empty() && target->front() == '/')
            resolved.clear();
        std::vector<std::string> targetComponents = componentsOf(*target);
        pending.insert(pending.begin(), targetComponents.begin(), targetComponents.end());
    }
    return resolved;
}

} // namespace

fs::path DeviceRoot::defaultFolder() {
    std::string root = environment("VELMO_ROOT");
    if (!root.empty())
        return root;
    std::string dataHome = environment("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/')
        return fs::path(dataHome) / "velmo" / "device";
    return homeFolder() / ".local" / "share" / "velmo" / "device";
}

void DeviceRoot::setCurrent(fs::path folder) {
    CurrentFolder& current = currentFolder();
    MutexLocker lock(current.mutex);
    current.folder = std::move(folder);
}

const fs::path& DeviceRoot::current() {
    CurrentFolder& current = currentFolder();
    MutexLocker lock(current.mutex);
    if (current.folder.empty())
        current.folder = defaultFolder();
    return current.folder;
}

std::optional<fs::path> DeviceRoot::resolve(std::string_view devicePath) {
    // A copy, so a root set meanwhile cannot change under the walk.
    const fs::path root = current();
    std::optional<std::vector<std::string>> components = resolveUnder(root, devicePath);
    return components ? std::optional(joined(root, *components)) : std::nullopt;
}

std::optional<std::vector<std::string>> DeviceRoot::resolveComponents(const fs::path& root,
                                                                      std::string_view devicePath) {
    return resolveUnder(root, devicePath);
}

Result<void> DeviceRoot::createLayout(const fs::path& folder) {
    static const char* const standardFolders[] = {
        "/var/mobile/Library/Preferences",
        "/Library/PreferenceBundles",
        "/Library/MobileSubstrate/DynamicLibraries",
        "/Applications",
        "/usr/bin",
        "/usr/lib",
    };
    for (const char* standardFolder : standardFolders) {
        if (auto made = FolderHandle::inRoot(folder, standardFolder, FolderHandle::Missing::Create); !made)
            return made.error();
    }
    auto root = FolderHandle::atHostPath(folder);
    if (!root)
        return root.error();
    if (!root->status(userLinkName) && ::symlinkat(std::string(userLinkTarget).c_str(), root->descriptor(),
                                                   std::string(userLinkName).c_str()) != 0)
        return Error{Error::Kind::Io,
                     "cannot create " + (folder / userLinkName).string() + ": " + std::strerror(errno)};
    return {};
}

bool DeviceRoot::isValidDomain(std::string_view domain) {
    if (domain.empty() || domain.size() > maxDomainLength)
        return false;
    bool labelIsEmpty = true;
    for (char character : domain) {
        if (character == '.') {
            if (labelIsEmpty)
                return false;
            labelIsEmpty = true;
            continue;
        }
        bool allowed = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                       (character >= '0' && character <= '9') || character == '-' || character == '_';
        if (!allowed)
            return false;
        labelIsEmpty = false;
    }
    return !labelIsEmpty;
}

bool DeviceRoot::isPlainFileName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace foundation
