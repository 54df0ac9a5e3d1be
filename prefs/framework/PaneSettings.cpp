/*
 * Splits a pane's root dictionary into parsed colours and plain values, and finds those settings
 * again for a row through its specifier's target.
 */
#include "prefs/framework/PaneSettings.h"

#include "platform/preferences/PSSpecifier.h"
#include "prefs/framework/UIColorHex.h"
#include "prefs/framework/VLMSPSettingsController.h"

PaneSettings::PaneSettings(const foundation::Dictionary& specifierFile)
    : values_(specifierFile.topLevelCopy()) {
    values_.remove("items");
    for (const char* key :
         {tintColorKey, textColorKey, darkTextColorKey, headerColorKey, darkHeaderColorKey}) {
        if (auto text = values_.string(key))
            colors_.insert_or_assign(key, UIColorHex::colorFromHex(*text));
        // Removed whether or not it held text, so value() and string() never return a colour key.
        values_.remove(key);
    }
}

std::optional<UIColor> PaneSettings::color(std::string_view key) const {
    auto found = colors_.find(key);
    return found == colors_.end() ? std::nullopt : std::optional<UIColor>(found->second);
}

// Never null, so callers need no check; the fallback is a new empty object at each call.
std::shared_ptr<PaneSettings> PaneSettings::ofTargetOf(const PSSpecifier* specifier) {
    auto pane = specifier ? std::dynamic_pointer_cast<VLMSPSettingsController>(specifier->target()) : nullptr;
    auto settings = pane ? pane->settings() : nullptr;
    return settings ? settings : std::make_shared<PaneSettings>();
}
