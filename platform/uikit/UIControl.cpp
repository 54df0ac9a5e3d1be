/*
 * Keeps a control's handlers in the order they were added and runs those whose event mask matches
 * what is sent; its state bits are computed from the enabled and selected flags on each call.
 */
#include "platform/uikit/UIControl.h"

#include "platform/uikit/VisibleChange.h"

UIControl::UIControl(CGRect frame) : UIView(frame) {}

void UIControl::addAction(unsigned events, Handler handler) {
    // An empty handler is dropped here because calling an empty std::function throws.
    if (handler) {
        actions_.push_back({events, std::move(handler)});
    }
}

void UIControl::removeAllActions() {
    actions_.clear();
}

void UIControl::sendActionsForControlEvents(unsigned events) {
    // Holds the control until the loop ends, since a handler may release its last other owner.
    auto self = weak_from_this().lock();
    // A handler may add or remove actions; it runs on the list as it was.
    const auto actions = actions_;
    for (const auto& action : actions) {
        if (action.events & events) {
            action.handler(*this);
        }
    }
}

void UIControl::setEnabled(bool enabled) {
    uikit::setVisibleValue(enabled_, enabled);
}
void UIControl::setSelected(bool selected) {
    uikit::setVisibleValue(selected_, selected);
}

unsigned UIControl::state() const {
    unsigned state = UIControlStateNormal;
    if (!enabled_) {
        state |= UIControlStateDisabled;
    }
    if (selected_) {
        state |= UIControlStateSelected;
    }
    return state;
}
