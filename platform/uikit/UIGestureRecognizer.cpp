/*
 * Decides whether a recogniser may act and moves it between states.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/uikit/UIView.h"

UIGestureRecognizer::UIGestureRecognizer(Action action) : action_(std::move(action)) {}

bool UIGestureRecognizer::acceptsTouches() const {
    return enabled_ && view_ != nullptr && view_->isUserInteractionEnabled() && !view_->isHidden();
}

void UIGestureRecognizer::enterState(UIGestureRecognizerState state) {
    // Set before the action runs, so the action reads the new state from the recogniser.
    state_ = state;
    if (action_) {
        action_(*this);
    }
}
