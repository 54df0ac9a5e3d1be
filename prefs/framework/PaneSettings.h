#pragma once

// The `settings` of a pane: the root dictionary of its specifier file without "items",
// with the five colour keys converted once into colours. The pane owns it; its header
// views and cells share it, never copy it.

#include "platform/foundation/Value.h"
#include "platform/uikit/UIColor.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class PSSpecifier;

class PaneSettings {
public:
    // The keys that hold colours, in the order they are converted.
    static constexpr const char* tintColorKey = "tintColor";
    static constexpr const char* textColorKey = "textColor";
    static constexpr const char* darkTextColorKey = "darkTextColor";
    static constexpr const char* headerColorKey = "headerColor";
    static constexpr const char* darkHeaderColorKey = "darkHeaderColor";

    PaneSettings() = default;
    // A copy of the file's root dictionary without "items"; every colour key holding
    // text becomes the colour it writes. A colour key of another type is left out.
    explicit PaneSettings(const foundation::Dictionary& specifierFile);

    // The settings of the pane that is the specifier's target, shared; empty settings
    // when the target is gone or is not a pane of this bundle.
    static std::shared_ptr<PaneSettings> ofTargetOf(const PSSpecifier* specifier);

    std::optional<UIColor> color(std::string_view key) const;
    // A value that is not a colour, as the file has it ("name", "titleFontSize", ...).
    const foundation::Value* value(std::string_view key) const { return values_.find(key); }
    std::optional<std::string> string(std::string_view key) const { return values_.string(key); }
    bool empty() const { return values_.empty() && colors_.empty(); }

private:
    foundation::Dictionary values_;
    std::map<std::string, UIColor, std::less<>> colors_;
};
