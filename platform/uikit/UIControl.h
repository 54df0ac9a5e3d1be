#pragma once

// A view that reports user events to the handlers added for them (UIKit's target and
// action, as closures).

#include "platform/uikit/UIView.h"

#include <functional>
#include <vector>

enum UIControlEvents : unsigned {
    UIControlEventTouchDown = 1u << 0,
    UIControlEventTouchUpInside = 1u << 6,
    UIControlEventValueChanged = 1u << 12,
    UIControlEventPrimaryActionTriggered = 1u << 13,
    UIControlEventEditingDidBegin = 1u << 16,
    UIControlEventEditingChanged = 1u << 17,
    UIControlEventEditingDidEnd = 1u << 18,
    UIControlEventEditingDidEndOnExit = 1u << 19,
    UIControlEventAllEvents = 0xFFFFFFFFu,
};

enum UIControlState : unsigned {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1u << 0,
    UIControlStateDisabled = 1u << 1,
    UIControlStateSelected = 1u << 2,
};

class UIControl : public UIView {
public:
    using Handler = std::function<void(UIControl& sender)>;

    explicit UIControl(CGRect frame = {});

    // The handler runs once for each sent event set that shares a bit with `events`.
    void addAction(unsigned events, Handler handler);
    void removeAllActions();
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // UIControlState bits of the current state.
    unsigned state() const;

private:
    struct Action {
        unsigned events;
        Handler handler;
    };
    std::vector<Action> actions_;
    bool enabled_ = true;
    bool selected_ = false;
};
