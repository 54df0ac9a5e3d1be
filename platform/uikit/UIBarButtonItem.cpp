/*
 * Holds the state of a navigation bar button, passes changes through setVisibleValue and runs the
 * action on a tap while enabled.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/uikit/VisibleChange.h"

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

void UIBarButtonItem::setTitle(std::string title) {
    uikit::setVisibleValue(title_, std::move(title));
}
void UIBarButtonItem::setEnabled(bool enabled) {
    uikit::setVisibleValue(enabled_, enabled);
}
void UIBarButtonItem::setTintColor(std::optional<UIColor> color) {
    uikit::setVisibleValue(tintColor_, color);
}

void UIBarButtonItem::userTap() {
    // Calling an empty std::function throws, so an item without an action ignores taps.
    if (enabled_ && action_) {
        auto action = action_; // the action may replace this item
        action(*this);
    }
}
