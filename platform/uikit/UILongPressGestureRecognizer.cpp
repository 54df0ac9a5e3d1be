#include "platform/uikit/UILongPressGestureRecognizer.h"

UILongPressGestureRecognizer::UILongPressGestureRecognizer(Action action)
    : UIGestureRecognizer(std::move(action)) {}

void UILongPressGestureRecognizer::userPress() {
    if (!acceptsTouches()) {
        return;
    }
    enterState(UIGestureRecognizerState::Began);
    enterState(UIGestureRecognizerState::Ended);
}
