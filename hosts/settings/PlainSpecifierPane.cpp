/*
 * Shows the rows of a bundle's specifier file and keeps their values directly in preference files.
 * Both value methods turn a row into a file, through domainFile, and a key; reading falls back to
 * the base class when either is missing or nothing is stored. Rows are loaded on the first request
 * for them rather than in viewDidLoad.
 */
#include "hosts/settings/PlainSpecifierPane.h"

#include "platform/foundation/DeviceRoot.h"
#include "platform/foundation/PropertyListFile.h"
#include "platform/notify/DarwinNotificationCenter.h"
#include "platform/preferences/PSSpecifier.h"

PlainSpecifierPane::PlainSpecifierPane(std::shared_ptr<foundation::Bundle> bundle, std::string specifierName)
    : bundle_(std::move(bundle)), specifierName_(std::move(specifierName)) {}

void PlainSpecifierPane::viewDidLoad() {
    PSListController::viewDidLoad();
    auto file = bundle_->pathForResource(specifierName_, "plist");
    auto title =
        file ? foundation::PropertyListFile::readHost(*file).dictionary.string("title") : std::nullopt;
    // Without a title in the file, the bundle's folder name minus its extension serves:
    // "Sample.bundle" gives "Sample".
    setTitle(title ? bundle_->localizedString(*title, specifierName_) : bundle_->hostPath().stem().string());
}

const PSSpecifierList& PlainSpecifierPane::specifiers() {
    // An empty list counts as not yet loaded, so a file that yields no rows is tried again on each
    // call.
    if (PSListController::specifiers().empty())
        setSpecifiers(loadSpecifiersFromPlistName(specifierName_, weakSelf()));
    return PSListController::specifiers();
}

std::optional<std::string> PlainSpecifierPane::domainFile(const PSSpecifier& specifier) {
    auto domain = specifier.defaults();
    // The domain becomes part of a path below, so it has to pass this check before it is joined.
    if (!domain || !foundation::DeviceRoot::isValidDomain(*domain))
        return std::nullopt;
    return "/var/mobile/Library/Preferences/" + *domain + ".plist";
}

std::optional<foundation::Value>
PlainSpecifierPane::readPreferenceValue(const std::shared_ptr<PSSpecifier>& specifier) {
    auto file = specifier ? domainFile(*specifier) : std::nullopt;
    auto key = specifier ? specifier->key() : std::nullopt;
    if (file && key) {
        if (auto stored = foundation::PropertyListFile::readShared(*file).valueCopy(*key))
            return stored;
    }
    return PSListController::readPreferenceValue(specifier);
}

void PlainSpecifierPane::setPreferenceValue(const foundation::Value& value,
                                            const std::shared_ptr<PSSpecifier>& specifier) {
    PSListController::setPreferenceValue(value, specifier);
    auto file = specifier ? domainFile(*specifier) : std::nullopt;
    auto key = specifier ? specifier->key() : std::nullopt;
    if (file && key)
        (void)foundation::PropertyListFile::setValue(*file, *key, value);
    // Posted after the write, so a listener that rereads the file can find the new value; the
    // write's result is dropped, so a failed write is announced too.
    if (auto notification = specifier ? specifier->stringPropertyForKey("PostNotification") : std::nullopt)
        notify::DarwinNotificationCenter::shared().postNotification(*notification);
}
