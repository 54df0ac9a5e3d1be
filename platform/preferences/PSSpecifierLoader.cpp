/*
 * Turns each dictionary under "items" into a specifier, in file order. load() makes a short-lived
 * loader holding the bundle, the table name and the target; specifierFromItem() then builds one
 * row, and loadChoices() gives it its values and titles. The bundle is held by reference, so it
 * must outlive the loader.
 */
#include "platform/preferences/PSSpecifierLoader.h"

#include "platform/foundation/PropertyListFile.h"

PSSpecifierList PSSpecifierLoader::load(const foundation::Bundle& bundle, std::string_view name,
                                        const std::weak_ptr<runtime::Object>& target) {
    const auto path = bundle.pathForResource(name, "plist");
    if (!path) {
        return {};
    }
    const auto file = foundation::PropertyListFile::readHost(*path);
    const auto items = file.dictionary.array("items");
    if (!items) {
        return {};
    }
    const PSSpecifierLoader loader(bundle, name, target);
    PSSpecifierList specifiers;
    specifiers.reserve(items->size());
    for (const foundation::Value& item : *items) {
        if (auto entry = item.asDictionary()) {
            specifiers.push_back(loader.specifierFromItem(*entry));
        }
    }
    return specifiers;
}

PSSpecifierLoader::PSSpecifierLoader(const foundation::Bundle& bundle, std::string_view table,
                                     const std::weak_ptr<runtime::Object>& target)
    : bundle_(bundle), table_(table), target_(target) {}

std::shared_ptr<PSSpecifier> PSSpecifierLoader::specifierFromItem(const foundation::Dictionary& item) const {
    const std::string label = item.string("label").value_or("");
    // A row that names only a cell class (or a cell type we lack) is a plain row.
    const PSCellType type =
        PSSpecifier::cellTypeNamed(item.string("cell").value_or("")).value_or(PSCellType::StaticText);
    // An empty label stays empty without a lookup in the string table.
    auto specifier = std::make_shared<PSSpecifier>(label.empty() ? label : localized(label), type, target_);
    // Every key is copied as it stands first, because the steps below replace some of these
    // properties with localised text.
    for (const auto& [key, value] : item) {
        specifier->setProperty(key, value);
    }
    // The fallback is the label before localisation, so the identifier is the same in every
    // language: a row with label "Volume" and no "id" gets "Volume".
    specifier->setIdentifier(item.string("id").value_or(label));
    specifier->setButtonAction(item.string("action").value_or(""));
    for (const char* shownText : {"footerText", "placeholder"}) {
        if (auto text = item.string(shownText)) {
            specifier->setProperty(shownText, localized(*text));
        }
    }
    if (type == PSCellType::LinkList && !item.contains("detail")) {
        specifier->setProperty("detail", "PSListItemsController");
    }
    loadChoices(*specifier, item);
    return specifier;
}

void PSSpecifierLoader::loadChoices(PSSpecifier& specifier, const foundation::Dictionary& item) const {
    const auto values = item.array("validValues");
    if (!values) {
        return;
    }
    std::vector<std::string> titles;
    // A title that is not a string becomes an empty one instead of being dropped, so later titles
    // keep their positions: "Low", 5, "High" gives "Low", "", "High".
    for (const foundation::Value& title : item.array("validTitles").value_or(foundation::Array{})) {
        const std::string* text = title.asString();
        titles.push_back(text ? localized(*text) : std::string());
    }
    specifier.setValues(*values, std::move(titles));
}

std::string PSSpecifierLoader::localized(std::string_view key) const {
    return bundle_.localizedString(key, table_);
}
