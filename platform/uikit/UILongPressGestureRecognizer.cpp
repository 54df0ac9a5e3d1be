/*
 * Plays a long press as two steps, Began and then Ended, each running the action.
 */
#include "platform/uikit/UILongPressGestureRecognizer.h"

UILongPressGestureRecognizer::UILongPressGestureRecognizer(Action action)
    : UIGestureRecognizer(std::move(action)) {}

void UILongPressGestureRecognizer::userPress() {
    userBeginPress();
    userEndPress();
}

void UILongPressGestureRecognizer::userBeginPress() {
    if (acceptsTouches()) {
        enterState(UIGestureRecognizerState::Began);
    }
}

void UILongPressGestureRecognizer::userEndPress() {
    // An end counts only after a begin, so a second end finds the state already Ended and does
    // nothing.
    if (acceptsTouches() && state() == UIGestureRecognizerState::Began) {
        enterState(UIGestureRecognizerState::Ended);
    }
}
