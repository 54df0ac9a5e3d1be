#pragma once

// The environment a view is shown in; here only light or dark appearance.

enum class UIUserInterfaceStyle : int { Unspecified = 0, Light = 1, Dark = 2 };

class UITraitCollection {
public:
    constexpr UITraitCollection() = default;
    constexpr explicit UITraitCollection(UIUserInterfaceStyle style) : style_(style) {}

    static constexpr UITraitCollection traitCollectionWithUserInterfaceStyle(UIUserInterfaceStyle style) {
        return UITraitCollection(style);
    }
    constexpr UIUserInterfaceStyle userInterfaceStyle() const { return style_; }
    constexpr bool operator==(const UITraitCollection&) const = default;

private:
    UIUserInterfaceStyle style_ = UIUserInterfaceStyle::Light;
};
