#pragma once

// The pane of a preference bundle that has no code of its own, only specifier files,
// string tables and pictures: the Settings app shows the bundle's specifier file with
// the Preferences framework's cells (a cell class it does not know is a plain row), and
// keeps each row's value as the framework does for such a bundle: under the row's "key"
// in the file of its "defaults" domain, posting the row's "PostNotification" after
// each change.

#include "platform/preferences/PSListController.h"

#include <memory>
#include <string>

class PlainSpecifierPane : public PSListController {
public:
    // specifierName: the bundle's "<name>.plist" to show.
    PlainSpecifierPane(std::shared_ptr<foundation::Bundle> bundle, std::string specifierName);

    std::string_view className() const override { return "PlainSpecifierPane"; }
    void viewDidLoad() override;
    const PSSpecifierList& specifiers() override;
    std::shared_ptr<foundation::Bundle> resourceBundle() override { return bundle_; }

    std::optional<foundation::Value>
    readPreferenceValue(const std::shared_ptr<PSSpecifier>& specifier) override;
    void setPreferenceValue(const foundation::Value& value,
                            const std::shared_ptr<PSSpecifier>& specifier) override;

    // "/var/mobile/Library/Preferences/<domain>.plist"; nullopt for a domain that is not one.
    static std::optional<std::string> domainFile(const PSSpecifier& specifier);

private:
    std::shared_ptr<foundation::Bundle> bundle_;
    std::string specifierName_;
};
