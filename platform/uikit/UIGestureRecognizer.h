#pragma once

// A recogniser attached to a view; it runs its action at every state it enters.

#include <functional>

class UIView;

enum class UIGestureRecognizerState : int {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3,
    Cancelled = 4,
    Failed = 5,
};

class UIGestureRecognizer {
public:
    using Action = std::function<void(UIGestureRecognizer& recognizer)>;

    explicit UIGestureRecognizer(Action action);
    virtual ~UIGestureRecognizer() = default;

    UIGestureRecognizerState state() const { return state_; }
    UIView* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

protected:
    // True when the recogniser may act: enabled, on a view that takes touches.
    bool acceptsTouches() const;
    // Enters the state and runs the action.
    void enterState(UIGestureRecognizerState state);

private:
    friend class UIView;
    Action action_;
    UIView* view_ = nullptr;
    UIGestureRecognizerState state_ = UIGestureRecognizerState::Possible;
    bool enabled_ = true;
};
