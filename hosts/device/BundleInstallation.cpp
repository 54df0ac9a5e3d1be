/*
 * Installs a folder of specifier files, string tables and pictures as a preference bundle on the
 * device. The contents are checked first, then a Settings entry is found or made up, then the name
 * it gives is checked. Only after that is anything written: the copy of the folder, then the entry
 * file that refers to it.
 */
#include "hosts/device/BundleInstallation.h"

#include "hosts/device/DeviceInstallation.h"
#include "hosts/device/DevicePaths.h"
#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"

#include <algorithm>
#include <set>

namespace device::bundleinstallation {

namespace fs = std::filesystem;
using foundation::Dictionary;
using foundation::Error;
using foundation::Result;

namespace {

// Compared in lower case and with the leading dot, so "Icon.PNG" passes while a file without an
// extension is refused.
const std::set<std::string> allowedExtensions = {".plist", ".strings", ".png", ".jpg", ".jpeg", ".gif"};

Error refused(const fs::path& folder, const std::string& why) {
    return Error{Error::Kind::Refused, "--bundle " + folder.string() + ": " + why};
}

// Only folders, and files of the kinds a bundle without code holds; no links.
Result<void> checkContents(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return refused(folder, "not a folder");
    for (auto entry = fs::recursive_directory_iterator(folder, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        // Looks at the entry itself, not at what a link points to, so a link fails both tests
        // below even when its target is a picture.
        auto status = entry->symlink_status(error);
        std::string extension = entry->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (fs::is_directory(status))
            continue;
        if (!fs::is_regular_file(status) || !allowedExtensions.contains(extension))
            return refused(folder, entry->path().lexically_relative(folder).string() +
                                       " is not a specifier file, string table or picture; "
                                       "only bundles without code can be installed");
    }
    // The loop also ends when reading a folder fails; without this test a partly checked tree
    // would pass.
    if (error)
        return refused(folder, error.message());
    return {};
}

struct Entry {
    std::string name;
    Dictionary file; // what the entry file holds: "entry", and maybe the pane's rows
};

// A trailing slash leaves filename() empty, so "/tmp/Foo.bundle/" goes through its parent path and
// still gives "Foo". Other extensions stay: "My.Pane" remains "My.Pane".
std::string folderName(const fs::path& folder) {
    fs::path name = folder.filename().empty() ? folder.parent_path().filename() : folder.filename();
    return name.extension() == ".bundle" ? name.stem().string() : name.string();
}

// Tries three sources in order: entry.plist, then the first other file by name that has an "entry"
// dictionary, then an entry made up from Info.plist, provided there is a Root.plist to show.
std::optional<Entry> entryOf(const fs::path& folder) {
    auto given = foundation::PropertyListFile::readHost(folder / "entry.plist");
    if (given.dictionary.dictionary("entry")) {
        auto bundle = given.dictionary.dictionary("entry")->string("bundle");
        return Entry{bundle && foundation::DeviceRoot::isPlainFileName(*bundle) ? *bundle
                                                                                : folderName(folder),
                     given.dictionary};
    }
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(folder, error))
        files.push_back(file.path());
    // Directory iteration has no fixed order; sorting makes the choice repeatable when several
    // files have an entry.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (file.extension() != ".plist" || file.filename() == "Root.plist" ||
            file.filename() == "Info.plist")
            continue;
        auto read = foundation::PropertyListFile::readHost(file);
        if (read.dictionary.dictionary("entry"))
            return Entry{file.stem().string(), read.dictionary};
    }
    if (!fs::exists(folder / "Root.plist"))
        return std::nullopt;
    Dictionary info = foundation::PropertyListFile::readHost(folder / "Info.plist").dictionary;
    std::string label = info.string("CFBundleDisplayName").value_or(info.string("CFBundleName").value_or(""));
    Dictionary entry{{"cell", "PSLinkCell"},
                     {"isController", true},
                     {"label", label.empty() ? folderName(folder) : label}};
    if (fs::exists(folder / "icon.png"))
        entry.set("icon", "icon.png");
    return Entry{folderName(folder), Dictionary{{"entry", entry}}};
}

} // namespace

Result<std::string> install(const fs::path& folder) {
    if (auto checked = checkContents(folder); !checked)
        return checked.error();
    auto entry = entryOf(folder);
    if (!entry)
        return refused(folder, "no entry.plist, no file with an \"entry\", and no Root.plist");
    // The name becomes part of two device paths, so it must be a plain file name whichever source
    // it came from. "VelmoPrefs" is refused because this build's own bundle and entry file use
    // that name.
    if (!foundation::DeviceRoot::isPlainFileName(entry->name) || entry->name == "VelmoPrefs")
        return refused(folder, "\"" + entry->name + "\" cannot name another bundle");
    Dictionary settings = entry->file.dictionary("entry")->deepCopy();
    // Set even when the file names a bundle: an entry found in Foo.plist that says "Bar" is
    // installed and stored as "Foo".
    settings.set("bundle", entry->name);
    if (!settings.string("label"))
        settings.set("label", entry->name);
    Dictionary file = entry->file.deepCopy();
    file.set("entry", settings);
    // The copy comes first, so when it fails no new entry is left pointing at a bundle that is not
    // there.
    if (auto copied =
            deviceinstallation::installCopy(folder, "/Library/PreferenceBundles/" + entry->name + ".bundle");
        !copied)
        return copied.error();
    if (auto written = foundation::PropertyListFile::write(
            std::string(settingsEntryFolderPath) + "/" + entry->name + ".plist", file);
        !written)
        return written.error();
    return entry->name;
}

} // namespace device::bundleinstallation
