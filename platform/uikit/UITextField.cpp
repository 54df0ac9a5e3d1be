/*
 * Turns simulated user input into focus changes and the control events of an editing session. The
 * input methods go through UIView's responder calls, which call back the two hooks at the end;
 * those send the begin and end events, so focus moved by code sends them too.
 */
#include "platform/uikit/UITextField.h"

#include "platform/uikit/VisibleChange.h"

UITextField::UITextField() : UIControl(CGRect(0, 0, 200, 34)) {}

void UITextField::setText(std::string text) {
    uikit::setVisibleValue(text_, std::move(text));
}
void UITextField::setPlaceholder(std::string placeholder) {
    uikit::setVisibleValue(placeholder_, std::move(placeholder));
}
void UITextField::setSecureTextEntry(bool secure) {
    uikit::setVisibleValue(secure_, secure);
}
void UITextField::setTextColor(std::optional<UIColor> color) {
    uikit::setVisibleValue(textColor_, color);
}
void UITextField::setFont(UIFont font) {
    uikit::setVisibleValue(font_, std::move(font));
}

// If focus is refused, as for a disabled field, the text stays as it was and no changed event is
// sent.
void UITextField::userSetText(std::string text) {
    if (!becomeFirstResponder()) {
        return;
    }
    setText(std::move(text));
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

void UITextField::userEndEditing() {
    resignFirstResponder();
}

void UITextField::userReturn() {
    if (!isFirstResponder()) {
        return;
    }
    // An action may drop the last other reference to the field; this one keeps it alive until it
    // has resigned.
    auto self = weak_from_this().lock();
    sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    resignFirstResponder();
}

void UITextField::didBecomeFirstResponder() {
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
}

void UITextField::didResignFirstResponder() {
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
}
