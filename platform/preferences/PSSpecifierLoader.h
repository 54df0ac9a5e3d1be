#pragma once

// The specifier-file loader: the "items" of a bundle's "<name>.plist" in the framework's
// format become specifiers, with labels, footers and choice titles localised through the
// string table of the same name.

#include "platform/foundation/Bundle.h"
#include "platform/preferences/PSSpecifier.h"

#include <memory>
#include <string>
#include <string_view>

class PSSpecifierLoader {
public:
    // Empty when the file is missing, unreadable or has no "items"; entries that are not
    // dictionaries are skipped.
    static PSSpecifierList load(const foundation::Bundle& bundle, std::string_view name,
                                const std::weak_ptr<runtime::Object>& target);

private:
    PSSpecifierLoader(const foundation::Bundle& bundle, std::string_view table,
                      const std::weak_ptr<runtime::Object>& target);

    std::shared_ptr<PSSpecifier> specifierFromItem(const foundation::Dictionary& item) const;
    void loadChoices(PSSpecifier& specifier, const foundation::Dictionary& item) const;
    std::string localized(std::string_view key) const;

    const foundation::Bundle& bundle_;
    std::string table_;
    std::weak_ptr<runtime::Object> target_;
};
