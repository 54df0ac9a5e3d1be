/*
 * Builds colours as two sets of components, one for light and one for dark appearance. A plain
 * colour gets the same values in both through the constructor, while dynamicColor joins the halves
 * of two colours; the system colours below are made either way. A dynamic colour keeps both halves
 * until resolvedColorWithTraitCollection picks one for a given appearance.
 */
#include "platform/uikit/UIColor.h"

namespace {
// Dividing by 255.0 rather than 255 keeps the fraction: 64 becomes about 0.251, where integer
// division would give 0.
constexpr UIColor fromBytes(int red, int green, int blue) {
    return UIColor(red / 255.0, green / 255.0, blue / 255.0);
}
} // namespace

UIColor UIColor::colorWithRed(double red, double green, double blue, double alpha) {
    return UIColor(red, green, blue, alpha);
}

UIColor UIColor::colorWithWhite(double white, double alpha) {
    return UIColor(white, white, white, alpha);
}

// Takes the light half of the first colour and the dark half of the second, so an argument that is
// itself dynamic contributes just the half that matches its place.
UIColor UIColor::dynamicColor(const UIColor& light, const UIColor& dark) {
    UIColor color = light;
    color.dark_ = dark.dark_;
    return color;
}

UIColor UIColor::resolvedColorWithTraitCollection(const UITraitCollection& traits) const {
    // Any style other than Dark resolves to the light half. The returned colour has equal halves,
    // so isDynamic() is false for it and resolving it again changes nothing.
    const Components& chosen = traits.userInterfaceStyle() == UIUserInterfaceStyle::Dark ? dark_ : light_;
    return UIColor(chosen.red, chosen.green, chosen.blue, chosen.alpha);
}

// Both halves get the new alpha, so a dynamic colour stays dynamic and keeps its own red, green
// and blue for each appearance.
UIColor UIColor::colorWithAlphaComponent(double alpha) const {
    UIColor color = *this;
    color.light_.alpha = alpha;
    color.dark_.alpha = alpha;
    return color;
}

UIColor UIColor::clearColor() {
    return UIColor(0, 0, 0, 0);
}
UIColor UIColor::whiteColor() {
    return UIColor(1, 1, 1);
}
UIColor UIColor::blackColor() {
    return UIColor(0, 0, 0);
}
UIColor UIColor::grayColor() {
    return UIColor(0.5, 0.5, 0.5);
}
// NOTE: The system colours that draw text are their increased-contrast variants, which
// meet WCAG AA (4.5:1) on the platform's backgrounds where the standard ones do not
// (#007AFF on white is 4.0:1, #8E8E93 3.3:1, #FF3B30 3.6:1).
UIColor UIColor::systemBlueColor() {
    return dynamicColor(fromBytes(0, 64, 221), fromBytes(64, 156, 255));
}
UIColor UIColor::systemGrayColor() {
    return dynamicColor(fromBytes(108, 108, 112), fromBytes(174, 174, 178));
}
UIColor UIColor::systemGreenColor() {
    return fromBytes(52, 199, 89);
}
UIColor UIColor::systemRedColor() {
    return dynamicColor(fromBytes(215, 0, 21), fromBytes(255, 105, 97));
}
UIColor UIColor::labelColor() {
    return dynamicColor(blackColor(), whiteColor());
}
UIColor UIColor::secondaryLabelColor() {
    // More opaque than iOS's 60 % in light appearance, for 4.5:1 on white and grouped grey.
    return dynamicColor(UIColor(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.76),
                        UIColor(235 / 255.0, 235 / 255.0, 245 / 255.0, 0.6));
}
UIColor UIColor::systemBackgroundColor() {
    return dynamicColor(whiteColor(), blackColor());
}
UIColor UIColor::systemGroupedBackgroundColor() {
    return dynamicColor(fromBytes(242, 242, 247), blackColor());
}
UIColor UIColor::secondarySystemGroupedBackgroundColor() {
    return dynamicColor(whiteColor(), fromBytes(28, 28, 30));
}
