/*
 * Pairs an alert button's title and style with its handler, and passes changes of the enabled
 * state through setVisibleValue.
 */
#include "platform/uikit/UIAlertAction.h"

#include "platform/uikit/VisibleChange.h"

UIAlertAction::UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style,
                                                              Handler handler) {
    return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
}

void UIAlertAction::setEnabled(bool enabled) {
    uikit::setVisibleValue(enabled_, enabled);
}

// The enabled state is not checked here; UIAlertController::userChooseAction does that before it
// dismisses the alert.
void UIAlertAction::runHandler() {
    if (handler_) {
        handler_(*this);
    }
}
